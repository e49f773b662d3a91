// The knife sheet PDF, read back with the poppler tools as a reader would see it.

#include "coro_test.h"
#include "fake_documents.h"
#include "gui_test_app.h"
#include "knife_sheet_fixture.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "helpers/pdf_helper.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Each text run of the page with the font it is drawn in: "<text>|<colour>|<italic>".
QStringList styledRuns(const QString& path)
{
    // pdftohtml is run with -xml so that each text run and font appears as a tag, -i so that
    // images are skipped, and -stdout so that the XML comes back as a string instead of a file.
    const QString xml = toolOutput(QStringLiteral("pdftohtml"),
                                   {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), path});
    // Maps each fontspec id to its colour. The colour is lowercased so that later comparisons such
    // as "#9e9e9e" do not depend on how the tool writes hex digits.
    QHash<QString, QString> colours;
    static const QRegularExpression fontspec(QStringLiteral("<fontspec id=\"(\\d+)\"[^>]*color=\"(#[0-9a-fA-F]+)\""));
    for (auto it = fontspec.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        colours.insert(m.captured(1), m.captured(2).toLower());
    }
    QStringList runs;
    // The non-greedy body takes each <text> element on its own. Group 1 is the font id that is
    // looked up in colours.
    static const QRegularExpression text(QStringLiteral("<text [^>]*font=\"(\\d+)\"[^>]*>(.*?)</text>"));
    for (auto it = text.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // Labels are the bold parts; what is left is the value.
        QString content = m.captured(2).remove(QRegularExpression(QStringLiteral("<b>.*?</b>")));
        // A run that held only a bold label has nothing left after the removal and is skipped, so
        // only values are counted.
        if (content.trimmed().isEmpty())
            continue;
        // Italic is read before the tags are stripped, because the next line removes the <i>
        // marker along with every other tag.
        const bool italic = content.contains(QStringLiteral("<i>"));
        content.remove(QRegularExpression(QStringLiteral("<[^>]+>")));
        // Each entry becomes, for example, "Ø|#9e9e9e|italic". A font id that has no fontspec
        // gives an empty colour between the bars.
        runs << content.trimmed() + QLatin1Char('|') + colours.value(m.captured(1)) + QLatin1Char('|') +
                    (italic ? QStringLiteral("italic") : QStringLiteral("plain"));
    }
    return runs;
}

} // namespace

// Each slot below writes the sheet through PdfHelper and checks it as the poppler tools read it.
// fullKnife, runTask, m_paths, m_server and m_env come from KnifeSheetFixture.
class TestKnifeSheet : public QObject, public KnifeSheetFixture
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and every data row, and calls cleanup after it,
    // so no case sees files or requests left by another case.
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    void linesWithAndWithoutPurchasePrices_data()
    {
        QTest::addColumn<bool>("withoutPurchasePrice");
        QTest::addColumn<int>("lines");
        // The two counts differ by 3, which is exactly the three labels in priceLabels below.
        QTest::newRow("with purchase prices") << false << 21;
        QTest::newRow("without purchase prices") << true << 18;
    }
    void linesWithAndWithoutPurchasePrices()
    {
        QFETCH(bool, withoutPurchasePrice);
        QFETCH(int, lines);
        const auto knife = fullKnife();
        auto written = runTask(PdfHelper::generatePdf(knife, withoutPurchasePrice));
        // The outer check shows the task delivered a result; the inner check shows it produced a
        // path rather than nothing.
        QVERIFY(written->value && written->value->has_value());
        // The sheet always goes to one fixed name, example.pdf, in the documents folder.
        QCOMPARE(**written->value, m_paths->documentsPath() + QStringLiteral("/example.pdf"));
        const QString text = pdfText(**written->value);

        QCOMPARE(PdfHelper::rows(*knife, withoutPurchasePrice).size(), lines);
        const QStringList priceLabels = {QStringLiteral("Valor de compra (R$)"),
                                         QStringLiteral("Cotação do dólar na data da compra"),
                                         QStringLiteral("Valor de compra (US$)")};
        int found = 0;
        // This loops over the rows with prices (false) even when they are hidden, so that the
        // price rows are also shown to be absent.
        for (const auto& row : PdfHelper::rows(*knife, false)) {
            const bool printed = text.contains(row.label + QStringLiteral(":"));
            const bool isPrice = priceLabels.contains(row.label);
            // A label counts as printed only when it is followed by a colon. It must be missing
            // exactly when it is a price label and prices are hidden.
            QVERIFY2(printed == !(isPrice && withoutPurchasePrice), qPrintable(row.label));
            found += printed;
        }
        // With prices this gives 21 printed labels; without them it gives 21 - 3 = 18, matching
        // the data rows.
        QCOMPARE(found, lines);
        // The selling price is always there, in reais.
        QVERIFY(text.contains(QStringLiteral("Preço de venda:")));
        QVERIFY(text.contains(QStringLiteral("R$ 2.000,00")));
        // These amounts come from the purchase fields and must disappear together with their
        // labels.
        QCOMPARE(text.contains(QStringLiteral("R$ 1.234,50")), !withoutPurchasePrice);
        QCOMPARE(text.contains(QStringLiteral("$5.20")), !withoutPurchasePrice);
        QVERIFY(text.contains(QStringLiteral("05/03/2024")));
        QVERIFY(text.contains(QStringLiteral("Vendida")));
        QVERIFY(text.contains(QStringLiteral("João Ferreira")));
    }

    void classificationDescriptionIsTranslated()
    {
        auto knife = fullKnife();
        // This checks PdfHelper::rows directly, without a PDF. The stored key "huntingKnife" must
        // come out as the Portuguese text.
        knife->classification->description = QStringLiteral("huntingKnife");
        QStringList lines;
        for (const auto& row : PdfHelper::rows(*knife, false))
            lines << row.label + QStringLiteral(": ") + row.value.value_or(QString());
        QVERIFY2(lines.contains(QStringLiteral("Descrição: Faca de caça")), qPrintable(lines.join(u'\n')));
    }

    void absentValuesInTheirTwoStyles()
    {
        auto knife = knifeWithoutData();
        auto written = runTask(PdfHelper::generatePdf(knife, false));
        QVERIFY(written->value && written->value->has_value());
        const QStringList runs = styledRuns(**written->value);
        // The two ways Ø can be drawn: black upright for an empty or "null" value, and grey italic
        // for a field that is absent.
        const QString plain = QStringLiteral("Ø|#000000|plain");
        const QString absent = QStringLiteral("Ø|#9e9e9e|italic");
        // Supplier ("null null"), code ("null"), and the four amounts and the date (empty texts) are plain;
        // every field that is missing altogether is grey italic.
        QCOMPARE(runs.count(plain), 2 + 1 + 4);
        // With prices shown there are 21 rows. The 7 plain ones leave 14 rows in grey italic.
        QCOMPARE(runs.count(absent), 21 - 7);
        // The title is followed directly by the first line: no photo block.
        const QStringList lines = pdfText(**written->value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Guards the at(1) call below on a sheet with too little text.
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Sem dados"));
        QVERIFY(lines.at(1).trimmed().startsWith(QStringLiteral("Código da faca:")));
    }

    void photosAreDownloadedAndPlaced()
    {
        auto knife = knifeWithPhotos();
        auto written = runTask(PdfHelper::generatePdf(knife, true));
        QVERIFY(written->value && written->value->has_value());
        // Three requests reach the recording server, even though only two pictures end up on the
        // page.
        QCOMPARE(m_server.requests.size(), 3);
        const QString images = toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), **written->value});
        // Two header lines, then one line per picture drawn: the failed download is left out.
        QCOMPARE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, 2);
        // The pictures must not push the sheet onto a second page.
        QCOMPARE(toolOutput(QStringLiteral("pdfinfo"), {**written->value})
                     .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))),
                 true);
    }

    void aPictureTheWriterCannotReadEndsWithADiagnostic()
    {
        auto knife = fullKnife();
        // The server answers with a text file, so the download succeeds but the writer cannot use
        // it as a picture.
        knife->photos = QStringList{m_server.baseUrl() + QStringLiteral("/notes.txt")};
        // Two debug messages are expected, one of them the "ERRO PDF:" diagnostic. QTest fails the
        // case if an ignored message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^ERRO PDF: .+")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
        auto written = runTask(PdfHelper::generatePdf(knife, false));
        // The task still finishes. The failure is reported as an empty result, not left pending.
        QVERIFY(written->done);
        QVERIFY(written->value && !written->value->has_value());
        // No partial file may remain at the output path after the failure.
        QVERIFY(!QFile::exists(PdfHelper::outputPath()));
    }

    void noKnifeGivesNothing()
    {
        // A null knife yields an empty result instead of a sheet.
        auto written = runTask(PdfHelper::generatePdf(nullptr, false));
        QVERIFY(written->value && !written->value->has_value());
    }

    void theSecondSheetReplacesTheFirst()
    {
        auto first = fullKnife();
        auto second = fullKnife();
        second->model = QStringLiteral("Canivete Gaúcho");
        QVERIFY(runTask(PdfHelper::generatePdf(first, false))->value->has_value());
        auto written = runTask(PdfHelper::generatePdf(second, false));
        QVERIFY(written->value->has_value());
        // Both sheets share the name example.pdf, so the folder ends up holding one file, and it
        // holds the second knife's text.
        QCOMPARE(QDir(m_paths->documentsPath()).entryList(QDir::Files), QStringList{"example.pdf"});
        const QString text = pdfText(**written->value);
        QVERIFY(text.contains(QStringLiteral("Canivete Gaúcho")));
        QVERIFY(!text.contains(QStringLiteral("Bowie")));
    }

    void longNotesStayOnOnePage()
    {
        auto knife = knifeWithLongNotes();
        auto written = runTask(PdfHelper::generatePdf(knife, false));
        QVERIFY(written->value->has_value());
        const QString info = toolOutput(QStringLiteral("pdfinfo"), {**written->value});
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
        // pdfinfo may print the A4 size exactly or rounded, so either form is accepted.
        QVERIFY(info.contains(QStringLiteral("595.28 x 841.89 pts (A4)")) ||
                info.contains(QStringLiteral("595 x 842")));
        // Everything is still on the page, down to the last line.
        QVERIFY(pdfText(**written->value).contains(QStringLiteral("Observações:")));
    }

    // Without photos there is nothing to download, so only the drawing and
    // writing could hold the event loop: they must leave it turning.
    void drawingLeavesTheEventLoopFree()
    {
        auto knife = fullKnife();
        // Forty repetitions of the sentence make drawing and writing take long enough for the 1 ms
        // timer to have a chance to fire.
        knife->notes = QStringLiteral("Lâmina forjada à mão com acabamento acetinado. ").repeated(40);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();

        auto written = std::make_shared<Outcome<std::optional<QString>>>();
        // capture starts the task without waiting for it, so the test can check that it has not
        // finished synchronously.
        detail::capture(PdfHelper::generatePdf(knife, false), written);
        QVERIFY(!written->done); // handed to a worker, not done before returning
        // qWaitFor turns the event loop for up to 30 s. The timer only ticks if the drawing does
        // not block that loop.
        QVERIFY(QTest::qWaitFor([&] { return written->done; }, 30000));
        QVERIFY(written->value && written->value->has_value());
        QVERIFY(pdfText(**written->value).contains(QStringLiteral("Observações:")));
        QVERIFY2(ticks > 0, "the timer never fired while the sheet was drawn");
    }

    // A scanner reads the public link off a published knife's sheet, with the short link printed
    // under the code; a hidden knife, or one without a link, gets the sheet it always had.
    void qrCodeOfThePublicLink_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("url"); // empty: not known
        QTest::addColumn<bool>("longTitle");
        QTest::addColumn<bool>("scanned");
        const QString url = QStringLiteral("https://catalogo.example.com/loja/cutelaria-ferreira/faca/fx-0042");
        QTest::newRow("published") << true << url << false << true;
        QTest::newRow("published, long title and a photo") << true << url << true << true;
        // A link is given, but the knife is not public, so no code may appear.
        QTest::newRow("hidden") << false << url << false << false;
        QTest::newRow("published, no link") << true << QString() << false << false;
        // This long link wraps the printed short link over several lines.
        QTest::newRow("published, a link of many lines")
            << true
            << QStringLiteral("https://catalogo.example.com/loja/cutelaria-ponta-fina-do-sertao-mineiro/faca/"
                              "bowie-cacador-damasco-0042")
            << false << true;
    }
    void qrCodeOfThePublicLink()
    {
        QFETCH(bool, published);
        QFETCH(QString, url);
        QFETCH(bool, longTitle);
        QFETCH(bool, scanned);
        // The row with a long title uses knifeWithLongNotes. Every other row uses fullKnife.
        auto knife = longTitle ? knifeWithLongNotes() : fullKnife();
        knife->isPublic = published;
        auto written =
            runTask(PdfHelper::generatePdf(knife, false, url.isEmpty() ? std::nullopt : std::optional<QString>(url)));
        QVERIFY(written->value && written->value->has_value());

        const QrScan scan = scanQrCodes(**written->value);
        // The scan helper must report exit code 4 when it finds no code and 0 when the single code
        // decodes to the exact link.
        QCOMPARE(scan.exitCode, scanned ? 0 : 4);
        QCOMPARE(scan.codes, scanned ? QStringList{url} : QStringList());
        // In drawing order the lines of the short link follow one another.
        const QString text =
            toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), **written->value, QStringLiteral("-")});
        // The short link is the url without its scheme, for example
        // "catalogo.example.com/loja/cutelaria-ferreira/faca/fx-0042".
        const QString shortLink = QString(url).remove(QStringLiteral("https://"));
        // Removing all whitespace joins wrapped lines back into one string. The isEmpty guard
        // matters because an empty string would match any text.
        QCOMPARE(!shortLink.isEmpty() &&
                     QString(text).remove(QRegularExpression(QStringLiteral("\\s+"))).contains(shortLink),
                 scanned);
        // The full address with its scheme is never printed, only the short form.
        QVERIFY(!text.contains(QStringLiteral("https://")));
        // Beside the code the title keeps every word.
        for (const QString& word : knife->model->split(QLatin1Char(' ')))
            QVERIFY2(text.contains(word), qPrintable(word));
        QCOMPARE(pdfPageCount(**written->value), 1);
    }

    void openingHandsTheFileToTheSystem()
    {
        // openPdf hands the path to the system, and the fake records each opened path in order.
        runTask(PdfHelper::openPdf(QStringLiteral("/tmp/example.pdf")));
        QCOMPARE(m_env->files->opened, QStringList{"/tmp/example.pdf"});
    }
};

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestKnifeSheet)
#include "test_knife_sheet.moc"
