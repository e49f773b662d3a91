// Parts of vorak-server that are plain logic: the bounded answer cache,
// which address a request is counted under behind reverse proxies, and the
// reading of the city list.

#include "answer_cache.h"
#include "city_list.h"
#include "server_config.h"
#include "trusted_proxies.h"

#include <QTest>

class ServerPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void cacheEvictsTheLeastRecentlyUsedBeyondItsBudget()
    {
        AnswerCache cache(100);
        cache.insert(QStringLiteral("a"), QByteArray(40, 'a'));
        cache.insert(QStringLiteral("b"), QByteArray(40, 'b'));
        QCOMPARE(cache.find(QStringLiteral("a")), QByteArray(40, 'a')); // "b" is now the oldest use
        cache.insert(QStringLiteral("c"), QByteArray(40, 'c'));
        QVERIFY(cache.contains(QStringLiteral("a")));
        QVERIFY(!cache.contains(QStringLiteral("b")));
        QVERIFY(cache.contains(QStringLiteral("c")));
        QCOMPARE(cache.bytes(), 80);

        // A new answer for a key replaces the old one in the count.
        cache.insert(QStringLiteral("a"), QByteArray(10, 'A'));
        QCOMPARE(cache.bytes(), 50);
        // One answer larger than the budget is not kept, and pushes nothing out.
        cache.insert(QStringLiteral("huge"), QByteArray(101, 'h'));
        QVERIFY(!cache.contains(QStringLiteral("huge")));
        QCOMPARE(cache.count(), 2);
        // An answer that needs all the room takes it.
        cache.insert(QStringLiteral("full"), QByteArray(100, 'f'));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.bytes(), 100);
        cache.remove(QStringLiteral("full"));
        QCOMPARE(cache.bytes(), 0);
        QVERIFY(!cache.find(QStringLiteral("full")));
    }

    void clientAddress_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArrayList>("forwardedFor");
        QTest::addColumn<QString>("client");
        const QString proxies = QStringLiteral("10.0.0.0/8, 192.0.2.1, ::1");
        QTest::newRow("no proxies: the header is ignored")
            << QString() << QStringLiteral("192.0.2.1") << QByteArrayList{"203.0.113.5"} << QStringLiteral("192.0.2.1");
        QTest::newRow("untrusted peer: the header is ignored")
            << proxies << QStringLiteral("198.51.100.9") << QByteArrayList{"203.0.113.5"}
            << QStringLiteral("198.51.100.9");
        QTest::newRow("trusted peer") << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"203.0.113.5"}
                                      << QStringLiteral("203.0.113.5");
        QTest::newRow("the client's own entries are passed over")
            << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"1.2.3.4, 203.0.113.5"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("trusted hops are looked through")
            << proxies << QStringLiteral("10.1.2.3") << QByteArrayList{"1.2.3.4, 203.0.113.5 , 10.9.9.9, 192.0.2.1"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("several headers in order")
            << proxies << QStringLiteral("10.1.2.3") << QByteArrayList{"1.2.3.4", "203.0.113.5, 10.0.0.7"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("entries with ports")
            << proxies << QStringLiteral("10.1.2.3") << QByteArrayList{"[2001:db8::7]:4711, 203.0.113.5:8080"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("IPv6 client") << proxies << QStringLiteral("::1") << QByteArrayList{"2001:db8::7"}
                                     << QStringLiteral("2001:db8::7");
        QTest::newRow("IPv4 peer of a dual-stack socket")
            << proxies << QStringLiteral("::ffff:10.0.0.1") << QByteArrayList{"203.0.113.5"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("no header: the proxy itself")
            << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{} << QStringLiteral("192.0.2.1");
        QTest::newRow("only proxies: the farthest")
            << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"10.0.0.2, 10.0.0.3"}
            << QStringLiteral("10.0.0.2");
        QTest::newRow("garbage where an address belongs: the last proxy")
            << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"203.0.113.5, unknown, 10.0.0.3"}
            << QStringLiteral("10.0.0.3");
    }

    void clientAddress()
    {
        QFETCH(QString, trusted);
        QFETCH(QString, peer);
        QFETCH(QByteArrayList, forwardedFor);
        QFETCH(QString, client);
        QString error;
        const auto proxies = TrustedProxies::parse(trusted, error);
        QVERIFY2(proxies, qPrintable(error));
        QCOMPARE(proxies->clientOf(peer, forwardedFor), client);
    }

    void trustedProxiesSetting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("trustedAddress");
        QTest::newRow("none by default") << QStringList{} << QByteArray() << true << QString();
        QTest::newRow("option") << QStringList{QStringLiteral("--trusted-proxies"),
                                               QStringLiteral("127.0.0.1,10.0.0.0/8")}
                                << QByteArray() << true << QStringLiteral("10.20.30.40");
        QTest::newRow("environment") << QStringList{} << QByteArray("fd00::/8") << true << QStringLiteral("fd00::1");
        QTest::newRow("option before environment")
            << QStringList{QStringLiteral("--trusted-proxies"), QStringLiteral("127.0.0.1")} << QByteArray("fd00::/8")
            << true << QStringLiteral("127.0.0.1");
        QTest::newRow("not an address") << QStringList{QStringLiteral("--trusted-proxies"),
                                                       QStringLiteral("proxy.local")}
                                        << QByteArray() << false << QString();
        QTest::newRow("bad range") << QStringList{QStringLiteral("--trusted-proxies"), QStringLiteral("10.0.0.0/40")}
                                   << QByteArray() << false << QString();
    }

    void trustedProxiesSetting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, accepted);
        QFETCH(QString, trustedAddress);
        if (environment.isNull())
            qunsetenv("VORAK_SERVER_TRUSTED_PROXIES");
        else
            qputenv("VORAK_SERVER_TRUSTED_PROXIES", environment);
        ServerConfig config;
        QString error;
        const bool ok =
            ServerConfig::fromArguments(QStringList{QStringLiteral("vorak-server")} + arguments, config, error);
        qunsetenv("VORAK_SERVER_TRUSTED_PROXIES");
        QCOMPARE(ok, accepted);
        if (!accepted) {
            QVERIFY(error.contains(QStringLiteral("address")));
            return;
        }
        QCOMPARE(config.trustedProxies.isEmpty(), trustedAddress.isEmpty());
        if (!trustedAddress.isEmpty())
            QVERIFY(config.trustedProxies.contains(QHostAddress(trustedAddress)));
        QVERIFY(!config.trustedProxies.contains(QHostAddress(QStringLiteral("203.0.113.5"))));
    }

    // A damaged list is refused whole: served, it would pass off states as having no cities.
    void cityListRefusesMalformedLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("read");
        QTest::newRow("well formed") << QByteArray("3509502,SP,Campinas") << true;
        QTest::newRow("no name") << QByteArray("3509502,SP,") << false;
        QTest::newRow("a name with a comma") << QByteArray("3509502,SP,Campinas,SP") << false;
        QTest::newRow("six digits") << QByteArray("350950,SP,Campinas") << false;
        QTest::newRow("id as text") << QByteArray("35O9502,SP,Campinas") << false;
        QTest::newRow("code in lower case") << QByteArray("3509502,sp,Campinas") << false;
        QTest::newRow("an id of another state") << QByteArray("3304557,SP,Rio de Janeiro") << false;
    }
    void cityListRefusesMalformedLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, read);
        QString error;
        const auto list = CityList::fromCsv("id,uf,nome\n3550308,SP,São Paulo\n" + line + "\n", error);
        QCOMPARE(list.has_value(), read);
        QCOMPARE(error.isEmpty(), read);
        if (!read)
            QVERIFY2(error.contains(QLatin1String("line 3")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(ServerPartsTest)
#include "test_server_parts.moc"
