// Identifier and date wrappers, the date formatters and the money formatter.

#include "json_error_key.h"
#include "helpers/convert_date.h"
#include "helpers/format_read.h"
#include "helpers/formatar_data.h"
#include "models/date_mongo.h"
#include "models/object_id_mongo.h"

#include <QTest>

#include <stdexcept>

namespace {
// A null QString stands for an absent value in the tables.
std::optional<QString> opt(const QString& value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

} // namespace

class TestJsonHelpers : public QObject
{
    Q_OBJECT

private slots:
    void objectId_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << QByteArray(R"({"$oid":"66a1f0c2"})") << "66a1f0c2"
                              << "";
        QTest::newRow("null identifier") << QByteArray(R"({"$oid":null})") << QString() << "";
        QTest::newRow("no identifier") << QByteArray("{}") << QString() << "";
        QTest::newRow("number") << QByteArray(R"({"$oid":12})") << QString() << "$oid";
        QTest::newRow("object") << QByteArray(R"({"$oid":{}})") << QString() << "$oid";
        QTest::newRow("not an object") << QByteArray(R"("66a1f0c2")") << QString() << "$oid";
    }

    void objectId()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, oid);
        QFETCH(QString, error);
        const Json json = Json::parse(input.toStdString());
        QCOMPARE(errorKey([&] { ObjectIdMongo::fromJson(json); }), error);
        if (error.isEmpty())
            QCOMPARE(ObjectIdMongo::fromJson(json).oid, opt(oid));
    }

    void dateMongo_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("UTC") << QByteArray(R"({"$date":"2024-05-01T13:45:00Z"})") << "2024-05-01 13:45:00.000Z" << "";
        QTest::newRow("milliseconds") << QByteArray(R"({"$date":"2024-05-01T13:45:00.123Z"})") << "2024-05-01 13:45:00.123Z" << "";
        QTest::newRow("one fraction digit") << QByteArray(R"({"$date":"2024-05-01T13:45:00.5Z"})") << "2024-05-01 13:45:00.500Z" << "";
        QTest::newRow("microseconds kept") << QByteArray(R"({"$date":"2024-05-01T13:45:00.123456Z"})") << "2024-05-01 13:45:00.123456Z" << "";
        QTest::newRow("whole milliseconds in six digits") << QByteArray(R"({"$date":"2024-05-01T13:45:00.120000Z"})") << "2024-05-01 13:45:00.120Z" << "";
        QTest::newRow("below microseconds dropped") << QByteArray(R"({"$date":"2024-05-01T13:45:00.1234567Z"})") << "2024-05-01 13:45:00.123456Z" << "";
        QTest::newRow("offset brought to UTC") << QByteArray(R"({"$date":"2024-05-01T22:30:00-03:00"})") << "2024-05-02 01:30:00.000Z" << "";
        QTest::newRow("offset across a year") << QByteArray(R"({"$date":"2024-01-01T01:00:00.250+0200"})") << "2023-12-31 23:00:00.250Z" << "";
        QTest::newRow("zero offset") << QByteArray(R"({"$date":"2024-05-01T13:45:00+00:00"})") << "2024-05-01 13:45:00.000Z" << "";
        QTest::newRow("no zone stays local") << QByteArray(R"({"$date":"2024-05-01T13:45:00"})") << "2024-05-01 13:45:00.000" << "";
        QTest::newRow("minutes only") << QByteArray(R"({"$date":"2024-05-01T13:45Z"})") << "2024-05-01 13:45:00.000Z" << "";
        QTest::newRow("date only") << QByteArray(R"({"$date":"2024-05-01"})") << "2024-05-01 00:00:00.000" << "";
        QTest::newRow("canonical text reads back") << QByteArray(R"({"$date":"2024-05-01 13:45:00.000Z"})") << "2024-05-01 13:45:00.000Z" << "";
        QTest::newRow("leap day") << QByteArray(R"({"$date":"2024-02-29T00:00:00Z"})") << "2024-02-29 00:00:00.000Z" << "";
        QTest::newRow("null date") << QByteArray(R"({"$date":null})") << QString() << "";
        QTest::newRow("no date") << QByteArray("{}") << QString() << "";
        QTest::newRow("epoch number") << QByteArray(R"({"$date":1714571100000})") << QString() << "$date";
        QTest::newRow("extended number") << QByteArray(R"({"$date":{"$numberLong":"1714571100000"}})") << QString() << "$date";
        QTest::newRow("words") << QByteArray(R"({"$date":"yesterday"})") << QString() << "$date";
        QTest::newRow("empty text") << QByteArray(R"({"$date":""})") << QString() << "$date";
        QTest::newRow("no such day") << QByteArray(R"({"$date":"2023-02-29T00:00:00Z"})") << QString() << "$date";
        QTest::newRow("hour 25") << QByteArray(R"({"$date":"2024-05-01T25:00:00Z"})") << QString() << "$date";
        QTest::newRow("trailing text") << QByteArray(R"({"$date":"2024-05-01T13:45:00Zjunk"})") << QString() << "$date";
        QTest::newRow("empty fraction") << QByteArray(R"({"$date":"2024-05-01T13:45:00.Z"})") << QString() << "$date";
        QTest::newRow("not an object") << QByteArray(R"("2024-05-01T13:45:00Z")") << QString() << "$date";
        // clang-format on
    }

    void dateMongo()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const Json json = Json::parse(input.toStdString());
        QCOMPARE(errorKey([&] { DateMongo::fromJson(json); }), error);
        if (error.isEmpty())
            QCOMPARE(DateMongo::fromJson(json).date, opt(text));
    }

    void formatDate()
    {
        QCOMPARE(ConvertDate::formatDate(QDate(2024, 5, 1)), QStringLiteral("2024-05-01"));
        QVERIFY(!ConvertDate::formatDate(std::nullopt));
        QVERIFY(!ConvertDate::formatDate(QDate()));
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("day") << "2024-05-01" << QDate(2024, 5, 1);
        QTest::newRow("date-time gives its day") << "2024-05-01 13:45:00.000Z" << QDate(2024, 5, 1);
        QTest::newRow("short digits") << "2024-5-1" << QDate(2024, 5, 1);
        QTest::newRow("absent") << QString() << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("Brazilian order") << "01/05/2024" << QDate();
        QTest::newRow("no such day") << "2024-02-30" << QDate();
        QTest::newRow("words") << "abc" << QDate();
    }

    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ConvertDate::parseDate(opt(text)).value_or(QDate()), date);
    }

    void formatDateToString()
    {
        QCOMPARE(ConvertDate::formatDateToString(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
        QCOMPARE(ConvertDate::formatDateToString(std::nullopt), QString());
    }

    void formatarData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << "2024-03-05"
                              << "05/03/2024";
        QTest::newRow("date-time") << "2024-03-05T10:00:00Z"
                                   << "05/03/2024";
        QTest::newRow("canonical text") << "2024-03-05 13:45:00.000Z"
                                        << "05/03/2024";
        QTest::newRow("offset gives the UTC day") << "2024-03-05T23:30:00-03:00"
                                                  << "06/03/2024";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a date") << "abc"
                                    << "";
        QTest::newRow("Brazilian order") << "05/03/2024"
                                         << "";
    }

    void formatarData()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::formatarData(text), expected);
    }

    void formatRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reais") << "1234.5"
                               << "pt_BR"
                               << "R$ 1.234,50";
        QTest::newRow("dollars") << "1234.5"
                                 << "en_US"
                                 << "$1,234.50";
        QTest::newRow("integer text") << "1500"
                                      << "en_US"
                                      << "$1,500.00";
        QTest::newRow("millions rounded") << "1234567.891"
                                          << "pt_BR"
                                          << "R$ 1.234.567,89";
        QTest::newRow("zero") << "0"
                              << "pt_BR"
                              << "R$ 0,00";
        QTest::newRow("negative reais") << "-1234.5"
                                        << "pt_BR"
                                        << "-R$ 1.234,50";
        QTest::newRow("negative dollars") << "-1234.5"
                                          << "en_US"
                                          << "-$1,234.50";
        QTest::newRow("tiny negative is zero") << "-0.001"
                                               << "en_US"
                                               << "$0.00";
    }

    void formatRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(FormatRead::formatRead(text, locale), expected);
    }

    void formatReadRefusesText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("decimal comma") << "1234,5";
        QTest::newRow("infinity") << "inf";
    }

    void formatReadRefusesText()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FormatRead::formatRead(text, QStringLiteral("pt_BR")));
    }

    void formatReadDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("cents") << "12345" << 123.45;
        QTest::newRow("fraction of a cent") << "150.5" << 1.505;
        QTest::newRow("negative") << "-200" << -2.0;
        QTest::newRow("words") << "abc" << 0.0;
        QTest::newRow("absent value") << "null" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }

    void formatReadDouble()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(FormatRead::formatReadDouble(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestJsonHelpers)
#include "test_json_helpers.moc"
