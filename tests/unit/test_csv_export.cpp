// Spreadsheet files read back by Python's csv module, as a spreadsheet would
// read them: both separators, accents intact, formulas neutralised, numbers plain.

#include "helpers/localization.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/csv_export.h"
#include "models/knife.h"
#include "models/supplier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

namespace {

// The rows Python's csv module reads from `bytes` (BOM included) with `separator`.
QJsonArray readBack(const QByteArray& bytes, QChar separator)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(bytes);
    file.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))"),
                  file.fileName(), QString(separator)});
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

QStringList row(const QJsonArray& rows, int index)
{
    QStringList cells;
    for (const QJsonValue& cell : rows.at(index).toArray())
        cells << cell.toString();
    return cells;
}

QList<std::shared_ptr<Knife>> fixture()
{
    auto supplier = std::make_shared<Supplier>();
    supplier->firstName = QStringLiteral("João");
    supplier->lastName = QStringLiteral("Aço; Cia");
    auto classification = std::make_shared<Classification>();
    classification->name = QStringLiteral("Caça");
    auto first = std::make_shared<Knife>();
    first->knifeCode = QStringLiteral("BW-07");
    first->model = QStringLiteral("=HYPERLINK(\"http://x\")");
    first->supplier = supplier;
    first->classification = classification;
    first->purchaseDate = QStringLiteral("2024-03-05");
    first->purchaseValueBRL = 1234.5;
    first->usdExchangeRate = 5.1;
    first->status = QStringLiteral("sold");
    first->isPublic = true;
    first->notes = QStringLiteral("Linha 1\nLinha \"2\"");
    first->photos = QStringList{QStringLiteral("http://x/1.jpg"), QStringLiteral("http://x/2.jpg")};
    auto second = std::make_shared<Knife>();
    second->model = QStringLiteral("-1+2");
    second->sellingPrice = 2400.0;
    return {first, second};
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed (scripts/setup installs it)");
    }

    void knivesInBothLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("firstCells"); // code, model, classification, supplier
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("Portuguese") << "pt_BR" << ";" << QStringList{"BW-07", "'=HYPERLINK(\"http://x\")", "Caça", "João Aço; Cia"} << "1234,50" << "Vendida";
        QTest::newRow("English") << "en_US" << "," << QStringList{"BW-07", "'=HYPERLINK(\"http://x\")", "Caça", "João Aço; Cia"} << "1234.50" << "Sold";
        // clang-format on
    }
    void knivesInBothLanguages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QFETCH(QStringList, firstCells);
        QFETCH(QString, money);
        QFETCH(QString, status);
        Localization::instance().setLocale(locale);
        const CsvExport::Format format = CsvExport::Format::forLocale(locale);
        QCOMPARE(format.separator, separator.front());
        const QByteArray bytes = CsvExport::knives(fixture(), format);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        const QJsonArray rows = readBack(bytes, format.separator);
        QCOMPARE(rows.size(), 3);
        const QStringList header = row(rows, 0);
        QCOMPARE(header.first(), i18n(QStringLiteral("knifeCode")));
        const QStringList first = row(rows, 1);
        QCOMPARE(first.size(), header.size());
        QCOMPARE(first.mid(0, 4), firstCells);
        const auto at = [&header](const QStringList& cells, const char* key) {
            return cells.value(header.indexOf(i18n(QString::fromLatin1(key))));
        };
        QCOMPARE(at(first, "purchaseDate"), QStringLiteral("2024-03-05"));
        QCOMPARE(at(first, "purchaseAmountInReais"), money);
        QCOMPARE(at(first, "status"), status);
        QCOMPARE(at(first, "notes"), QStringLiteral("Linha 1\nLinha \"2\""));
        QCOMPARE(at(first, "csvPhotos"), QStringLiteral("http://x/1.jpg http://x/2.jpg"));
        const QStringList second = row(rows, 2);
        QCOMPARE(at(second, "model"), QStringLiteral("'-1+2"));
        QCOMPARE(at(second, "purchaseAmountInReais"), QString());
        QCOMPARE(at(second, "sellingPrice"), locale.startsWith("pt") ? QStringLiteral("2400,00") : "2400.00");
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    void contacts()
    {
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
        auto client = std::make_shared<Client>();
        client->firstName = QStringLiteral("Ana");
        client->lastName = QStringLiteral("Souza");
        client->email = QStringLiteral("@ana");
        client->city = QStringLiteral("São Paulo");
        client->photo = QStringLiteral("http://x/ana.jpg");
        const CsvExport::Format format = CsvExport::Format::forLocale(QStringLiteral("pt_BR"));
        const QJsonArray rows =
            readBack(CsvExport::contacts({client}, ContactForm::Twin::Client, format), format.separator);
        QCOMPARE(rows.size(), 2);
        const QStringList header = row(rows, 0);
        const QStringList cells = row(rows, 1);
        QCOMPARE(cells.size(), header.size());
        QVERIFY(cells.contains(QStringLiteral("Ana")) && cells.contains(QStringLiteral("São Paulo")));
        QVERIFY(cells.contains(QStringLiteral("'@ana")));
        QCOMPARE(cells.last(), QStringLiteral("http://x/ana.jpg"));
    }
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "test_csv_export.moc"
