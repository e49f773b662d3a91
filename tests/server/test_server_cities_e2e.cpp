// The locality route of vorak-server: a state's municipalities in the shape of
// the IBGE locality service, and the application's city lookup reading them.
// Needs no sign-in emulator: the route is public.

#include "coro_test.h"
#include "server_process.h"

#include "models/municipio.h"
#include "services/ibge/state_city_process.h"
#include "utils/deployment_settings.h"

#include <QTemporaryDir>

namespace {

// Names compared as a reader would sort them, without a collation library.
QString plain(const QString& name)
{
    return StateCityProcess::normalizeSearch(name);
}

QStringList names(const QJsonArray& cities)
{
    QStringList list;
    for (const QJsonValue& city : cities)
        list << city[QStringLiteral("nome")].toString();
    return list;
}

} // namespace

class ServerCitiesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    ServerProcess m_server;

    HttpAnswer cities(const QString& state, const QString& query = QStringLiteral("?orderBy=nome"))
    {
        return httpCall("GET", m_server.baseUrl() + QStringLiteral("/api/v1/localidades/estados/") + state +
                                   QStringLiteral("/municipios") + query);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.start(m_data.path()));
        // The application reads the service's address once, at first use.
        qputenv("VORAK_IBGE_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().ibgeBaseUrl, m_server.baseUrl());
    }

    void aStateAnswersItsCities_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("orderByName"); // the query the client sends
        QTest::addColumn<int>("count");
        QTest::addColumn<QJsonObject>("city"); // one of them, exactly as answered
        const QJsonObject saoPaulo{{"id", 3550308}, {"nome", QStringLiteral("São Paulo")}};
        const QJsonObject brasilia{{"id", 5300108}, {"nome", QStringLiteral("Brasília")}};
        QTest::newRow("as the client asks") << "SP" << true << 645 << saoPaulo;
        QTest::newRow("lower case, no query") << "sp" << false << 645 << saoPaulo;
        QTest::newRow("by IBGE number") << "35" << true << 645 << saoPaulo;
        QTest::newRow("the Federal District") << "df" << true << 1 << brasilia;
        QTest::newRow("an unknown state: none, as the service answers") << "XX" << true << 0 << QJsonObject();
    }
    void aStateAnswersItsCities()
    {
        QFETCH(QString, state);
        QFETCH(bool, orderByName);
        QFETCH(int, count);
        QFETCH(QJsonObject, city);
        const HttpAnswer answer = cities(state, orderByName ? QStringLiteral("?orderBy=nome") : QString());
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        const QJsonDocument document = QJsonDocument::fromJson(answer.body);
        QVERIFY(document.isArray());
        const QJsonArray list = document.array();
        QCOMPARE(list.size(), count);
        if (!city.isEmpty())
            QVERIFY2(list.contains(city), answer.body.left(200).constData());
    }

    // Every state the client offers (the Federal District among them): ids of
    // that state only, names in the service's order, all of Brazil in all.
    void everyStateInNameOrder()
    {
        const QStringList states = StateCityProcess::stateAbbreviationsMap().keys();
        QCOMPARE(states.size(), 27); // the 26 states and the Federal District
        qsizetype total = 0;
        for (const QString& state : states) {
            const QJsonArray list = QJsonDocument::fromJson(cities(state).body).array();
            QVERIFY2(!list.isEmpty(), qPrintable(state));
            const qint64 stateNumber = list.first()[QStringLiteral("id")].toInteger() / 100000;
            QString previous;
            for (const QJsonValue& city : list) {
                const QJsonObject object = city.toObject();
                const QString name = object.value(QStringLiteral("nome")).toString();
                const QJsonValue id = object.value(QStringLiteral("id"));
                QVERIFY2(id.isDouble() && id.toInteger() / 100000 == stateNumber && id.toInteger() >= 1000000,
                         qPrintable(name));
                QVERIFY2(!name.isEmpty() && plain(previous) <= plain(name), qPrintable(previous + " > " + name));
                previous = name;
            }
            total += list.size();
        }
        QCOMPARE(total, 5570);

        // Accented names among the plain ones, not after "Z".
        const QStringList saoPaulo = names(QJsonDocument::fromJson(cities(QStringLiteral("SP")).body).array());
        QCOMPARE(saoPaulo.mid(0, 9),
                 (QStringList{"Adamantina", "Adolfo", "Aguaí", "Águas da Prata", "Águas de Lindóia",
                              "Águas de Santa Bárbara", "Águas de São Pedro", "Agudos", "Alambari"}));
        QCOMPARE(saoPaulo.last(), QStringLiteral("Zacarias"));
    }

    void onlyGetIsAnswered()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/api/v1/localidades/estados/SP/municipios");
        for (const QByteArray method : {"POST", "PUT", "DELETE"})
            QCOMPARE(httpCall(method, url, "{}").status, 405);
    }

    void theApplicationReadsTheCities()
    {
        const auto saoPaulo = runTask(StateCityProcess::cityByState(QStringLiteral("SP")), 30000);
        QVERIFY(saoPaulo->done && saoPaulo->value && saoPaulo->value->has_value());
        const QList<Municipio>& found = **saoPaulo->value;
        QCOMPARE(found.size(), 645);
        QVERIFY(std::any_of(found.cbegin(), found.cend(),
                            [](const Municipio& city) { return city.nome == QStringLiteral("São Paulo"); }));

        const auto district = runTask(StateCityProcess::cityByState(QStringLiteral("DF")), 30000);
        QVERIFY(district->done && district->value && district->value->has_value());
        QCOMPARE((*district->value)->size(), 1);
        QCOMPARE((*district->value)->first().nome, std::optional<QString>(QStringLiteral("Brasília")));
    }
};

QTEST_GUILESS_MAIN(ServerCitiesTest)
#include "test_server_cities_e2e.moc"
