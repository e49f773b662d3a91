// Parts of vorak-server that are plain logic: the bounded answer cache,
// which address a request is counted under behind reverse proxies, the
// reading of the city list, JSON written as text, compressed answers, what
// the health probe tells a load balancer, the sweep of a picture folder that
// several processes share and how the store (SQLite, or PostgreSQL as for the
// other server tests) reports a lost race.

#include "answer_cache.h"
#include "api.h"
#include "city_list.h"
#include "content_coding.h"
#include "coro_test.h"
#include "gunzip.h"
#include "json_text.h"
#include "picture_store.h"
#include "server_config.h"
#include "server_process.h"
#include "sign_in_admin.h"
#include "store.h"
#include "trusted_proxies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// What QJsonDocument writes for `value`, without the array around it.
QByteArray qtWrites(const QJsonValue& value)
{
    // Wraps the value in a one-element array, because QJsonDocument writes only arrays and
    // objects. It then cuts the first and last bytes, the [ and the ].
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

// Each slot tests one server part alone, without starting a server process. Only
// duplicateWritesAreToldApart and healthProbe open a Store.
class ServerPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void cacheEvictsTheLeastRecentlyUsedBeyondItsBudget()
    {
        // The budget is 100 bytes.
        AnswerCache cache(100);
        cache.insert(QStringLiteral("a"), QByteArray(40, 'a'));
        cache.insert(QStringLiteral("b"), QByteArray(40, 'b'));
        QCOMPARE(cache.find(QStringLiteral("a")), QByteArray(40, 'a')); // "b" is now the oldest use
        // a, b and c together are 40+40+40 = 120 bytes, over the budget, so the least recently
        // used entry, b, goes and leaves 80.
        cache.insert(QStringLiteral("c"), QByteArray(40, 'c'));
        QVERIFY(cache.contains(QStringLiteral("a")));
        QVERIFY(!cache.contains(QStringLiteral("b")));
        QVERIFY(cache.contains(QStringLiteral("c")));
        QCOMPARE(cache.bytes(), 80);

        // A new answer for a key replaces the old one in the count.
        cache.insert(QStringLiteral("a"), QByteArray(10, 'A'));
        // 80 − 40 + 10 = 50.
        QCOMPARE(cache.bytes(), 50);
        // One answer larger than the budget is not kept, and pushes nothing out.
        cache.insert(QStringLiteral("huge"), QByteArray(101, 'h'));
        QVERIFY(!cache.contains(QStringLiteral("huge")));
        // Only a and c remain.
        QCOMPARE(cache.count(), 2);
        // An answer that needs all the room takes it.
        cache.insert(QStringLiteral("full"), QByteArray(100, 'f'));
        // 100 bytes fill the budget exactly, so a and c, 50 bytes in all, are both pushed out.
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.bytes(), 100);
        cache.remove(QStringLiteral("full"));
        QCOMPARE(cache.bytes(), 0);
        // find gives an empty result once the key is gone.
        QVERIFY(!cache.find(QStringLiteral("full")));
    }

    void clientAddress_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArrayList>("forwardedFor");
        QTest::addColumn<QString>("client");
        // The trusted list mixes a CIDR range, a single IPv4 address and an IPv6 address.
        const QString proxies = QStringLiteral("10.0.0.0/8, 192.0.2.1, ::1");
        QTest::newRow("no proxies: the header is ignored")
            << QString() << QStringLiteral("192.0.2.1") << QByteArrayList{"203.0.113.5"} << QStringLiteral("192.0.2.1");
        QTest::newRow("untrusted peer: the header is ignored")
            << proxies << QStringLiteral("198.51.100.9") << QByteArrayList{"203.0.113.5"}
            << QStringLiteral("198.51.100.9");
        QTest::newRow("trusted peer") << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"203.0.113.5"}
                                      << QStringLiteral("203.0.113.5");
        // Entries are read from the right: the rightmost untrusted entry is the client, and
        // anything left of it is passed over.
        QTest::newRow("the client's own entries are passed over")
            << proxies << QStringLiteral("192.0.2.1") << QByteArrayList{"1.2.3.4, 203.0.113.5"}
            << QStringLiteral("203.0.113.5");
        QTest::newRow("trusted hops are looked through")
            << proxies << QStringLiteral("10.1.2.3") << QByteArrayList{"1.2.3.4, 203.0.113.5 , 10.9.9.9, 192.0.2.1"}
            << QStringLiteral("203.0.113.5");
        // Several headers are read as one list, in the order given.
        QTest::newRow("several headers in order")
            << proxies << QStringLiteral("10.1.2.3") << QByteArrayList{"1.2.3.4", "203.0.113.5, 10.0.0.7"}
            << QStringLiteral("203.0.113.5");
        // Ports are stripped, including from a bracketed IPv6 entry, before addresses are
        // compared.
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
        // When every entry is trusted, the leftmost one is the answer.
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
        // parse answers an empty result and fills error when the list is refused.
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
        // The option takes a comma-separated list, and a range matches addresses inside it.
        QTest::newRow("option") << QStringList{QStringLiteral("--trusted-proxies"),
                                               QStringLiteral("127.0.0.1,10.0.0.0/8")}
                                << QByteArray() << true << QStringLiteral("10.20.30.40");
        QTest::newRow("environment") << QStringList{} << QByteArray("fd00::/8") << true << QStringLiteral("fd00::1");
        // The option wins: the address from the environment range is not what is trusted.
        QTest::newRow("option before environment")
            << QStringList{QStringLiteral("--trusted-proxies"), QStringLiteral("127.0.0.1")} << QByteArray("fd00::/8")
            << true << QStringLiteral("127.0.0.1");
        QTest::newRow("not an address") << QStringList{QStringLiteral("--trusted-proxies"),
                                                       QStringLiteral("proxy.local")}
                                        << QByteArray() << false << QString();
        // A prefix length of 40 does not fit an IPv4 address.
        QTest::newRow("bad range") << QStringList{QStringLiteral("--trusted-proxies"), QStringLiteral("10.0.0.0/40")}
                                   << QByteArray() << false << QString();
    }

    void trustedProxiesSetting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, accepted);
        QFETCH(QString, trustedAddress);
        // A null QByteArray marks the rows without the variable, and the variable is then unset,
        // not set to an empty value.
        if (environment.isNull())
            qunsetenv("VORAK_SERVER_TRUSTED_PROXIES");
        else
            qputenv("VORAK_SERVER_TRUSTED_PROXIES", environment);
        ServerConfig config;
        QString error;
        const bool ok =
            ServerConfig::fromArguments(QStringList{QStringLiteral("vorak-server")} + arguments, config, error);
        // Unset at once, so later rows and slots do not inherit the value.
        qunsetenv("VORAK_SERVER_TRUSTED_PROXIES");
        QCOMPARE(ok, accepted);
        if (!accepted) {
            QVERIFY(error.contains(QStringLiteral("address")));
            return;
        }
        // The trusted list is empty exactly when no address is expected to be trusted.
        QCOMPARE(config.trustedProxies.isEmpty(), trustedAddress.isEmpty());
        if (!trustedAddress.isEmpty())
            QVERIFY(config.trustedProxies.contains(QHostAddress(trustedAddress)));
        // An address outside every configured entry is never trusted.
        QVERIFY(!config.trustedProxies.contains(QHostAddress(QStringLiteral("203.0.113.5"))));
    }

    void pictureFolderSetting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("folder");
        const QStringList data{QStringLiteral("--data-dir"), QStringLiteral("/srv/vorak")};
        // With no option and no variable, the picture folder is pictures under the data folder.
        QTest::newRow("under the data folder") << data << QByteArray() << QStringLiteral("/srv/vorak/pictures");
        QTest::newRow("option") << data + QStringList{QStringLiteral("--picture-dir"), QStringLiteral("/mnt/shared")}
                                << QByteArray() << QStringLiteral("/mnt/shared");
        QTest::newRow("environment") << data << QByteArray("/mnt/env") << QStringLiteral("/mnt/env");
        QTest::newRow("option before environment")
            << data + QStringList{QStringLiteral("--picture-dir"), QStringLiteral("/mnt/shared")}
            << QByteArray("/mnt/env") << QStringLiteral("/mnt/shared");
    }

    void pictureFolderSetting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(QString, folder);
        if (environment.isNull())
            qunsetenv("VORAK_PICTURE_DIR");
        else
            qputenv("VORAK_PICTURE_DIR", environment);
        ServerConfig config;
        QString error;
        const bool ok =
            ServerConfig::fromArguments(QStringList{QStringLiteral("vorak-server")} + arguments, config, error);
        qunsetenv("VORAK_PICTURE_DIR");
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(config.pictureDir, folder);
    }

    // A write that loses a race for a unique value is told apart from other
    // failures, so that it can be answered as the check it slipped past.
    void duplicateWritesAreToldApart_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("duplicate");
        // Collides with the seeded row's uid, 'same', under a new id.
        QTest::newRow("unique column") << QStringLiteral("INSERT INTO users (id, uid, created, updated) "
                                                         "VALUES ('u2', 'same', 'now', 'now')")
                                       << true;
        // Collides with the seeded row's id, 'u1'.
        QTest::newRow("primary key") << QStringLiteral("INSERT INTO users (id, uid, created, updated) "
                                                       "VALUES ('u1', 'other', 'now', 'now')")
                                     << true;
        // Fails without being a duplicate.
        QTest::newRow("missing value") << QStringLiteral("INSERT INTO users (id, uid, created, updated) "
                                                         "VALUES ('u3', NULL, 'now', 'now')")
                                       << false;
        QTest::newRow("unknown table") << QStringLiteral("INSERT INTO nowhere (id) VALUES ('u4')") << false;
    }

    void duplicateWritesAreToldApart()
    {
        QFETCH(QString, sql);
        QFETCH(bool, duplicate);
        VORAK_REQUIRE_TEST_STORE();
        QTemporaryDir folder;
        ServerConfig config;
        config.dataDir = folder.path();
        QString error;
        // TestStore::databaseUrl chooses the backend for the run; error is empty on success.
        config.databaseUrl = TestStore::databaseUrl(folder.path(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Store store;
        QVERIFY2(store.open(config, error), qPrintable(error));
        // The seeded row that each data row is written against.
        store.exec(QStringLiteral("INSERT INTO users (id, uid, created, updated) VALUES ('u1', 'same', 'now', 'now')"));
        try {
            store.exec(sql);
            // Every row's write is expected to throw.
            QFAIL("the write was taken");
        } catch (const StoreError& e) {
            // Only a lost race for a unique value reports duplicate().
            QCOMPARE(e.duplicate(), duplicate);
        }
    }

    // Another process on the same folder may have written a picture whose
    // record is not written yet: only what is old enough to be a leftover goes.
    void sweepSparesYoungPictures_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("kept");
        // Referenced pictures stay at any age.
        QTest::newRow("referenced, old") << true << true << 7200 << true;
        QTest::newRow("unreferenced, just written") << true << false << 5 << true;
        // At 3000 s the file is still spared and at 7200 s it goes, so the margin lies between
        // these two ages.
        QTest::newRow("unreferenced, within the margin") << true << false << 3000 << true;
        QTest::newRow("unreferenced, old") << true << false << 7200 << false;
        // A variant with no original is removed even when it was just written.
        QTest::newRow("copy of a removed picture, just written") << false << false << 5 << false;
    }

    void sweepSparesYoungPictures()
    {
        QFETCH(bool, withPicture);
        QFETCH(bool, referenced);
        QFETCH(int, ageSeconds);
        QFETCH(bool, kept);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The picture's file name is 32 'b' characters followed by .jpg.
        const QString name = QString(32, QLatin1Char('b')) + QStringLiteral(".jpg");
        // The variant of size 400 is always written, and the original only in rows that ask for
        // it.
        QStringList files{PictureStore::variantName(name, 400)};
        if (withPicture)
            files << name;
        // Back-dates the files by ageSeconds.
        const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
        for (const QString& file : files) {
            QFile out(folder.filePath(file));
            // Flushed before the time is set, so that no later write moves the modification time
            // again.
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write("jpeg") == 4 && out.flush());
            QVERIFY(out.setFileTime(written, QFileDevice::FileModificationTime));
        }
        const PictureStore store(folder.path());
        const int removed = store.sweep(referenced ? QSet<QString>{name} : QSet<QString>{});
        // Each file is checked against the single expected outcome, so the original and its
        // variant share one fate.
        for (const QString& file : files)
            QCOMPARE(QFile::exists(folder.filePath(file)), kept);
        // The count covers originals only: a removed variant with no original counts 0.
        QCOMPARE(removed, withPicture && !kept ? 1 : 0);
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
        // The id must agree with the state column; a well-formed line with another state's id is
        // refused.
        QTest::newRow("an id of another state") << QByteArray("3304557,SP,Rio de Janeiro") << false;
    }
    void cityListRefusesMalformedLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, read);
        QString error;
        const auto list = CityList::fromCsv("id,uf,nome\n3550308,SP,São Paulo\n" + line + "\n", error);
        QCOMPARE(list.has_value(), read);
        // An error is reported exactly when the list is refused.
        QCOMPARE(error.isEmpty(), read);
        if (!read)
            QVERIFY2(error.contains(QLatin1String("line 3")), qPrintable(error));
    }

    // The knife list is written as text; the rest of the answers by QJsonDocument.
    // A client must not be able to tell them apart.
    void jsonTextWritesStringsAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Bowie 28 cm");
        QTest::newRow("quote and backslash") << QStringLiteral("a \"b\" c\\d / e");
        // Control characters that have short escape forms.
        QTest::newRow("short escapes") << QStringLiteral("\b\f\n\r\t");
        // Other control characters, plus U+007F.
        QTest::newRow("other controls") << QString::fromUtf16(u"\u0000\u0001\u001f\u007f");
        QTest::newRow("accents") << QStringLiteral("Jacarandá, aço, coleção");
        QTest::newRow("three-byte forms") << QString::fromUtf16(u"漢字 \u2028 \u2029 \uffff");
        QTest::newRow("a pair of surrogates") << QString::fromUtf16(u"faca 😀 ok");
        // Unpaired surrogates are checked on their own, in the middle and at the end of a string.
        QTest::newRow("lone high surrogate") << QString::fromUtf16(u"a\xd83d b");
        QTest::newRow("lone low surrogate at the end") << QString::fromUtf16(u"a \xde00");
    }
    void jsonTextWritesStringsAsQtDoes()
    {
        QFETCH(QString, text);
        // Starting from "x" checks that appendString appends and keeps what was already there.
        QByteArray written("x");
        JsonText::appendString(written, text);
        QCOMPARE(written, "x" + qtWrites(text));
    }

    void jsonTextWritesNumbersAsQtDoes_data()
    {
        QTest::addColumn<double>("number");
        // The list covers values needing 17 significant digits, values past 2^53 and the largest
        // double. It also covers infinity and NaN, which must come out exactly as QJsonDocument
        // writes them.
        for (const double n : {0.0, 1500.0, 1500.5, 0.1, 294.2, 5.1, -3.25e-7, 1e21, 123456789012.0, 9007199254740993.0,
                               1.7976931348623157e308, std::numeric_limits<double>::infinity(), std::nan("")})
            QTest::newRow(qPrintable(QString::number(n, 'g', 17))) << n;
    }
    void jsonTextWritesNumbersAsQtDoes()
    {
        QFETCH(double, number);
        QByteArray written;
        JsonText::appendNumber(written, number);
        QCOMPARE(written, qtWrites(number));
    }

    void acceptEncoding_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("what Qt sends") << QByteArray("gzip, deflate") << true;
        QTest::newRow("upper case, spaced") << QByteArray("br ,  GZIP ") << true;
        QTest::newRow("with a weight") << QByteArray("gzip;q=0.5, identity") << true;
        // A weight of zero refuses gzip even though it is named.
        QTest::newRow("refused by weight") << QByteArray("gzip;q=0, identity") << false;
        // The wildcard accepts gzip.
        QTest::newRow("any coding") << QByteArray("*") << true;
        QTest::newRow("others only") << QByteArray("br, deflate") << false;
        // The coding name must match whole, not as a prefix.
        QTest::newRow("a longer name") << QByteArray("gzipped") << false;
    }
    void acceptEncoding()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, gzip);
        QCOMPARE(ContentCoding::acceptsGzip(header), gzip);
    }

    void gzipInflatesToTheSameBytes()
    {
        // 2000 near-identical entries give input that compresses well.
        QByteArray json("{\"knifes\":[");
        for (int i = 0; i < 2000; ++i)
            json += "{\"model\":\"Faca " + QByteArray::number(i) + "\",\"notes\":\"aço\"},";
        json += "{}]}";
        const QByteArray packed = ContentCoding::gzip(json);
        QVERIFY(packed.startsWith("\x1f\x8b"));
        // The compressed size must be under a fifth of the input's.
        QVERIFY(packed.size() < json.size() / 5);
        QCOMPARE(gunzip(packed), json);
        // Empty input also survives the round trip.
        QCOMPARE(gunzip(ContentCoding::gzip(QByteArray())), QByteArray());
    }

    void shutdownGraceSetting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<int>("seconds"); // -1: refused
        // With neither option nor variable, the grace period is 20 seconds.
        QTest::newRow("default") << QStringList() << QByteArray() << 20;
        QTest::newRow("option") << QStringList{QStringLiteral("--shutdown-grace"), QStringLiteral("5")} << QByteArray()
                                << 5;
        QTest::newRow("environment") << QStringList() << QByteArray("45") << 45;
        // Zero is accepted.
        QTest::newRow("none at all") << QStringList{QStringLiteral("--shutdown-grace"), QStringLiteral("0")}
                                     << QByteArray() << 0;
        QTest::newRow("negative") << QStringList{QStringLiteral("--shutdown-grace"), QStringLiteral("-1")}
                                  << QByteArray() << -1;
        QTest::newRow("not a number") << QStringList() << QByteArray("soon") << -1;
    }

    void shutdownGraceSetting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(int, seconds);
        if (environment.isNull())
            qunsetenv("VORAK_SERVER_SHUTDOWN_GRACE");
        else
            qputenv("VORAK_SERVER_SHUTDOWN_GRACE", environment);
        ServerConfig config;
        QString error;
        const bool ok =
            ServerConfig::fromArguments(QStringList{QStringLiteral("vorak-server")} + arguments, config, error);
        qunsetenv("VORAK_SERVER_SHUTDOWN_GRACE");
        QCOMPARE(ok, seconds >= 0);
        if (ok)
            QCOMPARE(config.shutdownGraceSeconds, seconds);
        else
            QVERIFY(error.contains(QLatin1String("shutdown grace")));
    }

    void healthProbe_data()
    {
        QTest::addColumn<bool>("stopping");
        QTest::addColumn<bool>("databaseGone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::newRow("serving") << false << false << 200 << QStringLiteral("ok");
        QTest::newRow("stopping") << true << false << 503 << QStringLiteral("stopping");
        QTest::newRow("database gone") << false << true << 503 << QStringLiteral("database unavailable");
    }

    void healthProbe()
    {
        QFETCH(bool, stopping);
        QFETCH(bool, databaseGone);
        QFETCH(int, status);
        QFETCH(QString, state);
        QTemporaryDir data;
        ServerConfig config;
        config.dataDir = data.path();
        config.publicBaseUrl = QStringLiteral("http://127.0.0.1:1");
        config.catalogBaseUrl = config.publicBaseUrl + QStringLiteral("/catalog");
        QString error;
        Store store;
        QVERIFY2(store.open(config, error), qPrintable(error));
        // The picture folder must be prepared before Api is built over it.
        PictureStore pictures(data.filePath(QStringLiteral("pictures")));
        QVERIFY2(pictures.prepare(error), qPrintable(error));
        QNetworkAccessManager network;
        TokenVerifier verifier(config, &network);
        SignInAdmin admin(config, &network);
        Api api(config, store, pictures, verifier, admin);
        if (stopping)
            api.startDraining();
        if (databaseGone)
            store.close();

        HttpRequest request;
        request.method = "GET";
        // The request names the path health by its segments, without going through an HTTP parser.
        request.segments = QStringList{QStringLiteral("health")};
        const HttpReply reply = await(api.handle(request));
        QCOMPARE(reply.status, status);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object(), (QJsonObject{{QStringLiteral("status"), state}}));
        // Every probe answer carries Cache-Control: no-store, whatever the status.
        QVERIFY(reply.headers.contains({QByteArray("Cache-Control"), QByteArray("no-store")}));
    }
};

QTEST_GUILESS_MAIN(ServerPartsTest)
#include "test_server_parts.moc"
