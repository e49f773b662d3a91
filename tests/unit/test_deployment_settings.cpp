// Built-in service addresses are the hosted ones; only the environment points at loopback.

#include "utils/deployment_settings.h"

#include <QHostAddress>
#include <QTest>
#include <QUrl>

class TestDeploymentSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAreTheHostedServices()
    {
        const DeploymentSettings s = DeploymentSettings::fromEnvironment(QProcessEnvironment());
        QVERIFY(s.authEmulatorHost.isEmpty());
        QVERIFY(!s.firebase.projectId.startsWith(QLatin1String("demo-")));
        QStringList urls{s.backendBaseUrl, s.catalogBaseUrlInitial, s.catalogBaseUrlCurrent, s.ibgeBaseUrl, s.siteUrl};
        urls << s.catalogBaseUrlsLegacy;
        for (const QString& address : std::as_const(urls)) {
            const QUrl url(address);
            QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(address));
            QVERIFY2(url.host() != QLatin1String("localhost") && !QHostAddress(url.host()).isLoopback(),
                     qPrintable(address));
        }
        for (const QString& address : {s.backendBaseUrl, s.catalogBaseUrlInitial, s.siteUrl})
            QCOMPARE(QUrl(address).scheme(), QStringLiteral("https"));
    }

    void theLocalRunPointsAtLoopback()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("VORAK_BACKEND_URL"), QStringLiteral("http://127.0.0.1:8080/"));
        env.insert(QStringLiteral("VORAK_CATALOG_URL"), QStringLiteral("http://127.0.0.1:8080/catalog"));
        env.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9099"));
        env.insert(QStringLiteral("VORAK_FIREBASE_PROJECT_ID"), QStringLiteral("demo-vorak-brovantil"));
        const DeploymentSettings s = DeploymentSettings::fromEnvironment(env);
        QCOMPARE(s.backendBaseUrl, QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(s.catalogBaseUrlInitial, QStringLiteral("http://127.0.0.1:8080/catalog"));
        QCOMPARE(s.authEmulatorHost, QStringLiteral("127.0.0.1:9099"));
        QCOMPARE(s.firebase.projectId, QStringLiteral("demo-vorak-brovantil"));
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "test_deployment_settings.moc"
