#include "utils/deployment_settings.h"

#include <QProcessEnvironment>

namespace {
void overrideFrom(const QProcessEnvironment& env, const char* name, QString& target)
{
    const QString key = QString::fromLatin1(name);
    if (env.contains(key))
        target = env.value(key);
}

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
} // namespace

DeploymentSettings DeploymentSettings::defaults()
{
    DeploymentSettings s;
    s.backendBaseUrl = QStringLiteral("http://127.0.0.1:8080");
    s.catalogBaseUrlInitial = QStringLiteral("http://127.0.0.1:8080/catalog");
    s.catalogBaseUrlCurrent = QStringLiteral("https://catalogo.vorakbrovantil.com.br");
    // Sites the catalogue lived on before; a server still naming one means the current site.
    for (const char* host : {"loja.vorakbrovantil.com.br", "vitrine.vorakbrovantil.com.br", "facas.vorakbrovantil.com.br"}) {
        s.catalogBaseUrlsLegacy << QStringLiteral("https://") + QLatin1String(host)
                                << QStringLiteral("http://") + QLatin1String(host);
    }
    s.ibgeBaseUrl = QStringLiteral("https://servicodados.ibge.gov.br");
    s.siteUrl = QStringLiteral("https://vorakbrovantil.com.br");
    s.authEmulatorHost = QStringLiteral("127.0.0.1:9099");
    s.firebase.apiKey = QStringLiteral("demo-vorak-brovantil-key");
    s.firebase.appId = QStringLiteral("1:000000000000:web:vorakbrovantil");
    s.firebase.messagingSenderId = QStringLiteral("000000000000");
    s.firebase.projectId = QStringLiteral("demo-vorak-brovantil");
    s.firebase.storageBucket = QStringLiteral("demo-vorak-brovantil.appspot.com");
    s.firebase.androidClientId = QStringLiteral("000000000000-android.apps.googleusercontent.com");
    s.firebase.iosClientId = QStringLiteral("000000000000-ios.apps.googleusercontent.com");
    s.firebase.iosBundleId = QStringLiteral("br.com.vorakbrovantil.app");
    s.googleDesktopClientId = QStringLiteral("000000000000-desktop.apps.googleusercontent.com");
    s.appleServiceId = QStringLiteral("br.com.vorakbrovantil.signin");
    return s;
}

const DeploymentSettings& DeploymentSettings::current()
{
    static const DeploymentSettings settings = [] {
        DeploymentSettings s = defaults();
        const auto env = QProcessEnvironment::systemEnvironment();
        overrideFrom(env, "VORAK_BACKEND_URL", s.backendBaseUrl);
        overrideFrom(env, "VORAK_CATALOG_URL", s.catalogBaseUrlInitial);
        overrideFrom(env, "VORAK_CATALOG_CURRENT_URL", s.catalogBaseUrlCurrent);
        overrideFrom(env, "VORAK_IBGE_URL", s.ibgeBaseUrl);
        overrideFrom(env, "VORAK_SITE_URL", s.siteUrl);
        overrideFrom(env, "FIREBASE_AUTH_EMULATOR_HOST", s.authEmulatorHost);
        overrideFrom(env, "VORAK_FIREBASE_API_KEY", s.firebase.apiKey);
        overrideFrom(env, "VORAK_FIREBASE_PROJECT_ID", s.firebase.projectId);
        overrideFrom(env, "VORAK_GOOGLE_CLIENT_ID", s.googleDesktopClientId);
        s.backendBaseUrl = withoutTrailingSlash(s.backendBaseUrl);
        s.siteUrl = withoutTrailingSlash(s.siteUrl);
        return s;
    }();
    return settings;
}
