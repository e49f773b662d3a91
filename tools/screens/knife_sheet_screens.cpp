// The knife sheets written for a person to look at: vorak-screens KnifeSheetScreens.
// Each sheet is kept as its PDF and as a picture of its page (drawn with
// poppler's pdftoppm when it is installed).

#include "coro_test.h"
#include "knife_sheet_fixture.h"
#include "screen_sets.h"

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

    void sheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withoutPurchasePrice");
        QTest::newRow("full") << QStringLiteral("sheet-full") << false;
        QTest::newRow("without purchase prices") << QStringLiteral("sheet-without-purchase") << true;
        QTest::newRow("absent values") << QStringLiteral("sheet-absent") << false;
        QTest::newRow("photos") << QStringLiteral("sheet-photos") << true;
        QTest::newRow("long notes") << QStringLiteral("sheet-long") << false;
    }
    void sheets()
    {
        QFETCH(QString, name);
        QFETCH(bool, withoutPurchasePrice);
        std::shared_ptr<Knife> knife = fullKnife();
        if (name == QLatin1String("sheet-absent"))
            knife = knifeWithoutData();
        else if (name == QLatin1String("sheet-photos"))
            knife = knifeWithPhotos();
        else if (name == QLatin1String("sheet-long"))
            knife = knifeWithLongNotes();
        auto written = runTask(PdfHelper::generatePdf(knife, withoutPurchasePrice));
        QVERIFY(written->value && written->value->has_value());
        const QString target = screens::folder() + QLatin1Char('/') + name;
        QFile::remove(target + QStringLiteral(".pdf"));
        QVERIFY(QFile::copy(**written->value, target + QStringLiteral(".pdf")));
        // One PNG of the page next to the PDF; without poppler only the PDF stays.
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-singlefile"), target + QStringLiteral(".pdf"), target});
    }
};

SCREEN_SET(KnifeSheetScreens);

#include "knife_sheet_screens.moc"
