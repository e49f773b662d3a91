#include "server_config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString pick(const QCommandLineParser& parser, const QString& option, const QProcessEnvironment& env,
             const char* variable, const QString& fallback)
{
    if (parser.isSet(option))
        return parser.value(option);
    const QString name = QString::fromLatin1(variable);
    if (env.contains(name) && !env.value(name).isEmpty())
        return env.value(name);
    return fallback;
}

} // namespace

bool ServerConfig::fromArguments(const QStringList& arguments, ServerConfig& config, QString& error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("REST server, public catalogue and knife list PDF of Vorak Brovantil"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (VORAK_SERVER_LISTEN, default 127.0.0.1)."),
         QStringLiteral("address")},
        {QStringLiteral("port"), QStringLiteral("Port; 0 picks a free one (VORAK_SERVER_PORT, default 8080)."),
         QStringLiteral("port")},
        {QStringLiteral("data-dir"),
         QStringLiteral("Folder of the database file and the pictures (VORAK_SERVER_DATA)."), QStringLiteral("folder")},
        {QStringLiteral("database-url"),
         QStringLiteral("PostgreSQL connection, postgresql://user:password@host:port/name (VORAK_DATABASE_URL); "
                        "without it an SQLite file in the data folder."),
         QStringLiteral("url")},
        {QStringLiteral("picture-dir"),
         QStringLiteral("Folder of the pictures (VORAK_PICTURE_DIR, default <data folder>/pictures); processes "
                        "sharing one database share this folder too."),
         QStringLiteral("folder")},
        {QStringLiteral("public-url"),
         QStringLiteral("Base URL under which clients reach this server (VORAK_SERVER_PUBLIC_URL)."),
         QStringLiteral("url")},
        {QStringLiteral("catalog-url"),
         QStringLiteral("Base URL of the public catalogue (VORAK_SERVER_CATALOG_URL, default public URL + /catalog)."),
         QStringLiteral("url")},
        {QStringLiteral("project-id"),
         QStringLiteral("Sign-in project whose tokens are accepted (VORAK_FIREBASE_PROJECT_ID)."),
         QStringLiteral("id")},
        {QStringLiteral("certificates"),
         QStringLiteral("File or URL of the token signing certificates (VORAK_SERVER_CERTIFICATES)."),
         QStringLiteral("source")},
        {QStringLiteral("service-account"),
         QStringLiteral("Service account key file for account administration (GOOGLE_APPLICATION_CREDENTIALS)."),
         QStringLiteral("file")},
        {QStringLiteral("api-key"), QStringLiteral("The project's web API key (VORAK_FIREBASE_API_KEY)."),
         QStringLiteral("key")},
        {QStringLiteral("trusted-proxies"),
         QStringLiteral("Comma-separated addresses or ranges (10.0.0.0/8) of reverse proxies whose X-Forwarded-For "
                        "header names the client (VORAK_SERVER_TRUSTED_PROXIES, default none)."),
         QStringLiteral("addresses")},
        {QStringLiteral("access-log"),
         QStringLiteral("Write a line per answer (method, path, status, bytes, milliseconds) on the standard error "
                        "(VORAK_SERVER_ACCESS_LOG=1).")},
        {QStringLiteral("shutdown-grace"),
         QStringLiteral("Seconds a stop (SIGTERM, SIGINT) waits for the requests under way before quitting anyway "
                        "(VORAK_SERVER_SHUTDOWN_GRACE, default 20)."),
         QStringLiteral("seconds")},
    });
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }

    const auto env = QProcessEnvironment::systemEnvironment();
    const QString listen =
        pick(parser, QStringLiteral("listen"), env, "VORAK_SERVER_LISTEN", QStringLiteral("127.0.0.1"));
    if (!config.listenAddress.setAddress(listen)) {
        error = QStringLiteral("Not an IP address: ") + listen;
        return false;
    }
    bool ok = false;
    const uint port =
        pick(parser, QStringLiteral("port"), env, "VORAK_SERVER_PORT", QStringLiteral("8080")).toUInt(&ok);
    if (!ok || port > 65535) {
        error = QStringLiteral("Not a port number");
        return false;
    }
    config.port = quint16(port);

    const QString defaultData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vorak-server");
    config.dataDir =
        QDir(pick(parser, QStringLiteral("data-dir"), env, "VORAK_SERVER_DATA", defaultData)).absolutePath();
    config.databaseUrl = pick(parser, QStringLiteral("database-url"), env, "VORAK_DATABASE_URL", QString());
    config.pictureDir = QDir(pick(parser, QStringLiteral("picture-dir"), env, "VORAK_PICTURE_DIR",
                                  QDir(config.dataDir).filePath(QStringLiteral("pictures"))))
                            .absolutePath();

    const QString host = config.listenAddress.isLoopback() || config.listenAddress == QHostAddress::AnyIPv4 ||
                                 config.listenAddress == QHostAddress::Any
                             ? QStringLiteral("127.0.0.1")
                             : config.listenAddress.toString();
    // Port 0 is only known after listening; main() fills the default then.
    const QString ownUrl = config.port ? QStringLiteral("http://%1:%2").arg(host).arg(config.port) : QString();
    config.publicBaseUrl =
        withoutTrailingSlash(pick(parser, QStringLiteral("public-url"), env, "VORAK_SERVER_PUBLIC_URL", ownUrl));
    config.catalogBaseUrl =
        withoutTrailingSlash(pick(parser, QStringLiteral("catalog-url"), env, "VORAK_SERVER_CATALOG_URL", QString()));
    for (const QString& url : {config.publicBaseUrl, config.catalogBaseUrl}) {
        if (!url.isEmpty() && !QUrl(url, QUrl::StrictMode).isValid()) {
            error = QStringLiteral("Not a URL: ") + url;
            return false;
        }
    }

    config.projectId = pick(parser, QStringLiteral("project-id"), env, "VORAK_FIREBASE_PROJECT_ID", config.projectId);
    config.emulatorHost = env.value(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"));
    config.certificatesSource = pick(
        parser, QStringLiteral("certificates"), env, "VORAK_SERVER_CERTIFICATES",
        QStringLiteral("https://www.googleapis.com/robot/v1/metadata/x509/securetoken@system.gserviceaccount.com"));
    config.serviceAccountFile =
        pick(parser, QStringLiteral("service-account"), env, "GOOGLE_APPLICATION_CREDENTIALS", QString());
    config.apiKey = pick(parser, QStringLiteral("api-key"), env, "VORAK_FIREBASE_API_KEY", QString());
    config.accessLog = parser.isSet(QStringLiteral("access-log")) ||
                       env.value(QStringLiteral("VORAK_SERVER_ACCESS_LOG")) == QLatin1String("1");
    const auto proxies = TrustedProxies::parse(
        pick(parser, QStringLiteral("trusted-proxies"), env, "VORAK_SERVER_TRUSTED_PROXIES", QString()), error);
    if (!proxies)
        return false;
    config.trustedProxies = *proxies;
    const int grace = pick(parser, QStringLiteral("shutdown-grace"), env, "VORAK_SERVER_SHUTDOWN_GRACE",
                           QString::number(config.shutdownGraceSeconds))
                          .toInt(&ok);
    if (!ok || grace < 0 || grace > 3600) {
        error = QStringLiteral("The shutdown grace is a number of seconds from 0 to 3600");
        return false;
    }
    config.shutdownGraceSeconds = grace;
    return true;
}
