// The desktop reachability check counts the configured sign-in endpoint as the internet.

#include "coro_test.h"

#include "platform/connectivity.h"
#include "platform/desktop/core_plugins.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

class TestConnectivity : public QObject
{
    Q_OBJECT
private slots:
    void answersForTheSignInEndpoint()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", QByteArray("127.0.0.1:") + QByteArray::number(port));

        PlatformRegistry registry;
        PluginRegistrar registrar(QStringLiteral("ConnectivityPlugin"), registry, nullptr);
        registerConnectivityPlugin(registrar);
        Connectivity& connectivity = registry.get<Connectivity>();

        auto online = runTask(connectivity.isOnline());
        QVERIFY(online->done && online->value);
        QVERIFY(*online->value);

        // Nothing listens any more: refused, and answered without waiting for the time limit.
        server.close();
        auto offline = runTask(connectivity.isOnline(), 2500);
        QVERIFY(offline->done);
        QVERIFY(!*offline->value);
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "test_connectivity.moc"
