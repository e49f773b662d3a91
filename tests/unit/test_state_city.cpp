// The state tables, search normalisation and the city lookup against a loopback locality service.

#include "coro_test.h"
#include "recording_server.h"

#include "models/municipio.h"
#include "services/ibge/state_city_process.h"

#include <QTest>

class TestStateCity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_server.port() != 0);
        // Read once per process, so it must point here before the first lookup.
        qputenv("VORAK_IBGE_URL", m_server.baseUrl().toUtf8());
    }
    void init() { m_server.requests.clear(); }

    void stateTables()
    {
        const QStringList& states = StateCityProcess::allStates();
        QCOMPARE(states.size(), 27);
        QCOMPARE(states.first(), QStringLiteral("Acre"));
        QCOMPARE(states.at(2), QStringLiteral("Amapá"));
        QCOMPARE(states.last(), QStringLiteral("Tocantins"));
        QCOMPARE(StateCityProcess::stateAbbreviationsMap().value("SP"), QStringLiteral("São Paulo"));
        QCOMPARE(StateCityProcess::stateAbbreviations().value(QStringLiteral("Espírito Santo")), QStringLiteral("ES"));
        // A store in Brasília must be able to name its state, in alphabetical place.
        QCOMPARE(StateCityProcess::stateAbbreviationsMap().value("DF"), QStringLiteral("Distrito Federal"));
        QCOMPARE(states.indexOf(QStringLiteral("Distrito Federal")), states.indexOf(QStringLiteral("Ceará")) + 1);

        QCOMPARE(StateCityProcess::stateAbbreviations().size(), 27);
        QCOMPARE(StateCityProcess::stateAbbreviationsMap().size(), 27);
        for (const QString& state : states) {
            const QString code = StateCityProcess::stateAbbreviations().value(state);
            QVERIFY2(code.size() == 2 && code == code.toUpper(), qPrintable(state));
            QCOMPARE(StateCityProcess::stateAbbreviationsMap().value(code), state);
        }
    }

    void normalizeSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("accents, capitals and blanks") << "  São Paulo  "
                                                      << "sao paulo";
        QTest::newRow("cedilla and acute") << "Açaí do Pará"
                                           << "acai do para";
        QTest::newRow("every accent") << "ÁÀÂÃÄ éêè íî óôõö úü ñ Ç"
                                      << "aaaaa eee ii oooo uu n c";
        QTest::newRow("tabs and newlines at the ends") << "\tGoiânia\n"
                                                       << "goiania";
        QTest::newRow("already plain") << "campinas"
                                       << "campinas";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizeSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(StateCityProcess::normalizeSearch(text), normalized);
    }

    void municipioFromJson_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("nome"); // "<null>": absent
        QTest::addColumn<bool>("fails");
        QTest::newRow("name and id") << QByteArray(R"({"id":3550308,"nome":"São Paulo"})") << "São Paulo" << false;
        QTest::newRow("other members ignored")
            << QByteArray(R"({"id":1,"nome":"Campinas","microrregiao":{"id":35032}})") << "Campinas" << false;
        QTest::newRow("null name and id") << QByteArray(R"({"id":null,"nome":null})") << "<null>" << false;
        QTest::newRow("no members") << QByteArray("{}") << "<null>" << false;
        QTest::newRow("id as text") << QByteArray(R"({"id":"3550308","nome":"São Paulo"})") << "" << true;
        QTest::newRow("id with a fraction") << QByteArray(R"({"id":3.5,"nome":"São Paulo"})") << "" << true;
        QTest::newRow("name as number") << QByteArray(R"({"id":1,"nome":7})") << "" << true;
        QTest::newRow("not an object") << QByteArray(R"("São Paulo")") << "" << true;
    }
    void municipioFromJson()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, nome);
        QFETCH(bool, fails);
        const Json json = Json::parse(object.toStdString());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, Municipio::fromJson(json));
            return;
        }
        const Municipio city = Municipio::fromJson(json);
        QCOMPARE(city.nome.value_or(QStringLiteral("<null>")), nome);
    }

    void cityByState_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QStringList>>("cities"); // names; "<null>" for a city without one
        const std::optional<QStringList> none;
        QTest::newRow("200 array: cities in the service's order")
            << "SP" << 200
            << QByteArray(R"([{"id":3509502,"nome":"Campinas"},{"id":3550308,"nome":"São Paulo"},)"
                          R"({"id":3500105,"nome":null}])")
            << std::optional(QStringList{"Campinas", "São Paulo", "<null>"});
        QTest::newRow("200 empty array: no cities") << "XX" << 200 << QByteArray("[]") << std::optional(QStringList{});
        QTest::newRow("404: nothing") << "ZZ" << 404 << QByteArray("[]") << none;
        QTest::newRow("500: nothing") << "RJ" << 500 << QByteArray("error") << none;
        QTest::newRow("200 object: nothing") << "MG" << 200 << QByteArray(R"({"nome":"Belo Horizonte"})") << none;
        QTest::newRow("200 not JSON: nothing") << "BA" << 200 << QByteArray("<html>") << none;
        QTest::newRow("200 with a malformed city: nothing")
            << "PR" << 200 << QByteArray(R"([{"id":1,"nome":"Curitiba"},{"id":"2","nome":"Londrina"}])") << none;
    }
    void cityByState()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QStringList>, cities);
        m_server.answer(status, body);

        auto outcome = runTask(StateCityProcess::cityByState(code));
        QVERIFY(outcome->done);
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        const std::optional<QList<Municipio>>& found = *outcome->value;
        QCOMPARE(found.has_value(), cities.has_value());
        if (found) {
            QStringList names;
            for (const Municipio& city : *found)
                names << city.nome.value_or(QStringLiteral("<null>"));
            QCOMPARE(names, *cities);
        }

        QCOMPARE(m_server.requests.size(), 1);
        const RecordedRequest& sent = m_server.requests.first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, QStringLiteral("/api/v1/localidades/estados/%1/municipios?orderBy=nome").arg(code));
        QVERIFY(!sent.hasHeader("Authorization"));
    }

private:
    RecordingServer m_server;
};

QTEST_GUILESS_MAIN(TestStateCity)
#include "test_state_city.moc"
