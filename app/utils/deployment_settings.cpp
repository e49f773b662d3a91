/*
 * Builds the addresses and identifiers of the services this deployment talks to. defaults() fills
 * every field with the hosted values, and fromEnvironment() starts from those and replaces each
 * field whose variable is present. It then strips trailing slashes from the backend and site URLs,
 * after the overrides, so values that come from the environment are trimmed too. current() runs
 * this once against the process environment and keeps the result for the rest of the run.
 */
#include "utils/deployment_settings.h"

#include <QProcessEnvironment>

namespace {
// contains() tests whether the variable exists, not whether it has a value, so a variable set to
// an empty string still replaces the default with an empty value.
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
    // The hosted deployment. The local run and the tests point at loopback
    // through the environment, never through these.
    s.backendBaseUrl = QStringLiteral("https://api.vorakbrovantil.com.br");
    s.catalogBaseUrlInitial = QStringLiteral("https://catalogo.vorakbrovantil.com.br");
    s.catalogBaseUrlCurrent = QStringLiteral("https://catalogo.vorakbrovantil.com.br");
    // Sites the catalogue lived on before; a server still naming one means the current site.
    for (const char* host :
         {"loja.vorakbrovantil.com.br", "vitrine.vorakbrovantil.com.br", "facas.vorakbrovantil.com.br"}) {
        // Each legacy host is added twice, first with https and then with http, so the three hosts
        // give six list entries.
        s.catalogBaseUrlsLegacy << QStringLiteral("https://") + QLatin1String(host)
                                << QStringLiteral("http://") + QLatin1String(host);
    }
    s.ibgeBaseUrl = QStringLiteral("https://servicodados.ibge.gov.br");
    s.siteUrl = QStringLiteral("https://vorakbrovantil.com.br");
    s.authEmulatorHost.clear(); // the hosted sign-in service
    // Public identifiers of the hosted sign-in project (not secrets).
    s.firebase.apiKey = QStringLiteral("vorak-brovantil-web-api-key");
    s.firebase.appId = QStringLiteral("1:000000000000:web:vorakbrovantil");
    s.firebase.messagingSenderId = QStringLiteral("000000000000");
    s.firebase.projectId = QStringLiteral("vorak-brovantil");
    s.firebase.storageBucket = QStringLiteral("vorak-brovantil.appspot.com");
    s.firebase.androidClientId = QStringLiteral("000000000000-android.apps.googleusercontent.com");
    s.firebase.iosClientId = QStringLiteral("000000000000-ios.apps.googleusercontent.com");
    s.firebase.iosBundleId = QStringLiteral("br.com.vorakbrovantil.app");
    s.googleDesktopClientId = QStringLiteral("000000000000-desktop.apps.googleusercontent.com");
    s.appleServiceId = QStringLiteral("br.com.vorakbrovantil.signin");
    return s;
}

DeploymentSettings DeploymentSettings::fromEnvironment(const QProcessEnvironment& env)
{
    DeploymentSettings s = defaults();
    // Nine fields can be overridden. The legacy catalogue list, appleServiceId and the other
    // firebase identifiers always keep their built-in values.
    overrideFrom(env, "VORAK_BACKEND_URL", s.backendBaseUrl);
    overrideFrom(env, "VORAK_CATALOG_URL", s.catalogBaseUrlInitial);
    overrideFrom(env, "VORAK_CATALOG_CURRENT_URL", s.catalogBaseUrlCurrent);
    overrideFrom(env, "VORAK_IBGE_URL", s.ibgeBaseUrl);
    overrideFrom(env, "VORAK_SITE_URL", s.siteUrl);
    overrideFrom(env, "FIREBASE_AUTH_EMULATOR_HOST", s.authEmulatorHost);
    overrideFrom(env, "VORAK_FIREBASE_API_KEY", s.firebase.apiKey);
    overrideFrom(env, "VORAK_FIREBASE_PROJECT_ID", s.firebase.projectId);
    overrideFrom(env, "VORAK_GOOGLE_CLIENT_ID", s.googleDesktopClientId);
    // Only these two URLs are trimmed; both catalogue URLs keep any trailing slash the environment
    // gives them.
    s.backendBaseUrl = withoutTrailingSlash(s.backendBaseUrl);
    s.siteUrl = withoutTrailingSlash(s.siteUrl);
    return s;
}

const DeploymentSettings& DeploymentSettings::current()
{
    // The function-local static is built on the first call only, and C++ makes that first
    // initialisation thread-safe. Environment changes made after the first call are never seen.
    static const DeploymentSettings settings = fromEnvironment(QProcessEnvironment::systemEnvironment());
    return settings;
}
