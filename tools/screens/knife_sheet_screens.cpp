// The knife sheets written for a person to look at: vorak-screens KnifeSheetScreens.
// Each sheet is kept as its PDF and as a picture of its page (drawn with
// poppler's pdftoppm when it is installed).

#include "coro_test.h"
#include "knife_sheet_fixture.h"
#include "screen_sets.h"

#include "helpers/label_sheet.h"
#include "helpers/pdf_helper.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class KnifeSheetScreens : public QObject, public KnifeSheetFixture
{
    Q_OBJECT
private slots:
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // Seven rows. Only "without purchase prices" and "photos" leave the purchase price off the
    // sheet.
    void sheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withoutPurchasePrice");
        QTest::newRow("full") << QStringLiteral("sheet-full") << false;
        QTest::newRow("without purchase prices") << QStringLiteral("sheet-without-purchase") << true;
        QTest::newRow("absent values") << QStringLiteral("sheet-absent") << false;
        QTest::newRow("photos") << QStringLiteral("sheet-photos") << true;
        QTest::newRow("long notes") << QStringLiteral("sheet-long") << false;
        QTest::newRow("published, with its QR code") << QStringLiteral("sheet-qr") << false;
        QTest::newRow("published, long title") << QStringLiteral("sheet-qr-long") << false;
    }
    void sheets()
    {
        QFETCH(QString, name);
        QFETCH(bool, withoutPurchasePrice);
        std::shared_ptr<Knife> knife = fullKnife();
        // fullKnife serves "full" and "without purchase prices". The QR rows reuse the photos
        // knife and the long-notes knife, so sheet-qr-long shows a link together with long text.
        if (name == QLatin1String("sheet-absent"))
            knife = knifeWithoutData();
        else if (name == QLatin1String("sheet-photos"))
            knife = knifeWithPhotos();
        else if (name == QLatin1String("sheet-long") || name == QLatin1String("sheet-qr-long"))
            knife = knifeWithLongNotes();
        else if (name == QLatin1String("sheet-qr"))
            knife = knifeWithPhotos();
        std::optional<QString> link;
        // Both names beginning with "sheet-qr" get a public knife and a link, which the sheet
        // turns into its QR code. The other rows pass no link.
        if (name.startsWith(QLatin1String("sheet-qr"))) {
            knife->isPublic = true;
            link = QStringLiteral("https://catalogo.example.com/loja/cutelaria-ferreira/faca/faca-01");
        }
        // The task's result holds an optional path. Both the result and its path are checked
        // before the double dereference in keep().
        auto written = runTask(PdfHelper::generatePdf(knife, withoutPurchasePrice, link));
        QVERIFY(written->value && written->value->has_value());
        keep(**written->value, name);
    }

    // Two pages of labels: links on most, a long model, a label without a link.
    void labels()
    {
        QList<LabelSheet::Label> labels;
        // Twenty-seven labels with codes FX-0001 to FX-0027. Every fourth label (4, 8, … 24) has
        // no link, so six labels lack one.
        for (int n = 1; n <= 27; ++n) {
            LabelSheet::Label label{QStringLiteral("FX-%1").arg(n, 4, 10, QLatin1Char('0')),
                                    QStringLiteral("Faca campeira %1").arg(n), std::nullopt};
            if (n % 4 != 0)
                label.link = QStringLiteral("https://catalogo.example.com/loja/cutelaria-ferreira/faca/fx-%1")
                                 .arg(n, 4, 10, QLatin1Char('0'));
            labels << label;
        }
        // The second label gets an overlong model and the third an overlong code, to show how the
        // sheet fits long text.
        labels[1].model = QStringLiteral("Faca de churrasco com lâmina de aço carbono forjada à mão e cabo de chifre");
        labels[2].code = QStringLiteral("CUTELARIA-FERREIRA-EDICAO-ESPECIAL-2024");
        auto written = runTask(LabelSheet::generatePdf(labels));
        QVERIFY(written->value && written->value->has_value());
        keep(**written->value, QStringLiteral("labels"));
    }

private:
    // The PDF, and a PNG of its first page next to it; without poppler only the PDF stays.
    static void keep(const QString& pdf, const QString& name)
    {
        const QString target = screens::folder() + QLatin1Char('/') + name;
        // QFile::copy does not overwrite an existing file, so the old PDF is removed first or the
        // copy would fail on a second run.
        QFile::remove(target + QStringLiteral(".pdf"));
        QVERIFY(QFile::copy(pdf, target + QStringLiteral(".pdf")));
        // With -singlefile, pdftoppm draws only the first page, at 60 dpi, into target plus
        // ".png". The exit code is ignored, so a missing tool does not fail the set.
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-singlefile"), target + QStringLiteral(".pdf"), target});
    }
};

SCREEN_SET(KnifeSheetScreens);

#include "knife_sheet_screens.moc"
