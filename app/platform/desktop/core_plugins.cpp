#include "platform/desktop/core_plugins.h"

#include "platform/desktop/desktop_google_sign_in.h"
#include "platform/desktop/keychain_credential_store.h"

#include "helpers/completion.h"
#include "platform/apple_sign_in.h"
#include "platform/clipboard.h"
#include "platform/connectivity.h"
#include "platform/file_opener.h"
#include "platform/firebase_core.h"
#include "platform/paths.h"
#include "platform/platform_locale.h"
#include "platform/preferences_store.h"
#include "platform/sqlite_access.h"
#include "platform/url_launcher.h"
#include "utils/deployment_settings.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Reachability of the configured sign-in endpoint (the emulator in the local run):
// a TCP handshake answers within a second online and fails at once offline.
class SocketConnectivity final : public Connectivity
{
public:
    QCoro::Task<bool> isOnline() override
    {
        const auto& settings = DeploymentSettings::current();
        QString host = QStringLiteral("identitytoolkit.googleapis.com");
        quint16 port = 443;
        if (!settings.authEmulatorHost.isEmpty()) {
            const QUrl url(QStringLiteral("http://") + settings.authEmulatorHost);
            host = url.host();
            port = static_cast<quint16>(url.port(80));
        }
        // A refused connection answers at once; only silence waits for the time limit.
        QTcpSocket socket;
        auto done = std::make_shared<Completion>();
        QObject::connect(&socket, &QTcpSocket::connected, done.get(), [d = done.get()] { d->complete(true); });
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, done.get(),
                         [d = done.get()] { d->complete(false); });
        QTimer::singleShot(3s, done.get(), [d = done.get()] { d->complete(false); });
        socket.connectToHost(host, port);
        const std::any answer = co_await done->wait();
        socket.abort();
        co_return std::any_cast<bool>(answer);
    }
};

class DesktopFirebaseCore final : public FirebaseCore
{
public:
    QCoro::Task<> initializeApp(FirebaseOptions options) override
    {
        if (options.projectId.isEmpty() || options.apiKey.isEmpty())
            throw std::runtime_error(
                "The sign-in project options are incomplete (project id and API key are required).");
        m_options = std::move(options);
        co_return;
    }
    std::optional<FirebaseOptions> options() const override { return m_options; }

private:
    std::optional<FirebaseOptions> m_options;
};

class SystemLocale final : public PlatformLocale
{
public:
    QString systemLocale() const override { return QLocale::system().name(); }
};

class DesktopFileOpener final : public FileOpener
{
public:
    QCoro::Task<bool> open(QString path) override
    {
        co_return QFile::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

class SettingsPreferences final : public PreferencesStore
{
public:
    QVariant value(const QString& key) const override { return m_settings.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        m_settings.setValue(key, value);
        m_settings.sync();
    }
    void remove(const QString& key) override
    {
        m_settings.remove(key);
        m_settings.sync();
    }

private:
    mutable QSettings m_settings;
};

class NoAppleSignIn final : public AppleSignIn
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<AppleCredential>> signIn(QStringList, QString) override { co_return std::nullopt; }
};

class AppDataSqlite final : public SqliteAccess
{
public:
    QString databasesPath() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/databases");
    }
};

class DesktopUrlLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> launch(QUrl url) override { co_return url.isValid() && QDesktopServices::openUrl(url); }
};

class SystemClipboard final : public Clipboard
{
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

class StandardPaths final : public Paths
{
public:
    QString documentsPath() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString appDataPath() const override { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    QString cachePath() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/http");
    }
};

template <class Interface, class Impl> void provide(PluginRegistrar& registrar)
{
    registrar.registry().provide<Interface>(std::make_shared<Impl>());
}

} // namespace

void registerConnectivityPlugin(PluginRegistrar& r)
{
    provide<Connectivity, SocketConnectivity>(r);
}
void registerFirebaseAuthPlugin(PluginRegistrar& r)
{
    registerKeychainCredentialStore(r);
}
void registerFirebaseCorePlugin(PluginRegistrar& r)
{
    provide<FirebaseCore, DesktopFirebaseCore>(r);
}
void registerLocalizationPlugin(PluginRegistrar& r)
{
    provide<PlatformLocale, SystemLocale>(r);
}
void registerGoogleSignInPlugin(PluginRegistrar& r)
{
    registerDesktopGoogleSignIn(r);
}
void registerFileOpenerPlugin(PluginRegistrar& r)
{
    provide<FileOpener, DesktopFileOpener>(r);
}
void registerPreferencesPlugin(PluginRegistrar& r)
{
    provide<PreferencesStore, SettingsPreferences>(r);
}
void registerAppleSignInPlugin(PluginRegistrar& r)
{
    provide<AppleSignIn, NoAppleSignIn>(r);
}
void registerSqlitePlugin(PluginRegistrar& r)
{
    provide<SqliteAccess, AppDataSqlite>(r);
}
void registerUrlLauncherPlugin(PluginRegistrar& r)
{
    provide<UrlLauncher, DesktopUrlLauncher>(r);
}

void registerEngineFacilities(PlatformRegistry& registry)
{
    registry.provide<Clipboard>(std::make_shared<SystemClipboard>());
    registry.provide<Paths>(std::make_shared<StandardPaths>());
}
