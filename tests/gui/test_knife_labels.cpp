// The label sheet of the selected knives, read back with the poppler tools and
// a QR scanner as a printer and a phone would see it.

#include "coro_test.h"
#include "fake_documents.h"
#include "knife_sheet_fixture.h"

#include "helpers/label_sheet.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QString linkOf(int n)
{
    return QStringLiteral("https://catalogo.example.com/loja/loja-a/faca/fx-%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestKnifeLabels : public QObject, public KnifeSheetFixture
{
    Q_OBJECT
private slots:
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // 25 labels take a second page; every label with a link carries it as a code a
    // scanner reads, and those without one show their code and model only.
    void twentyFiveLabelsOnTwoPages()
    {
        QList<LabelSheet::Label> labels;
        QStringList firstPageLinks;
        for (int n = 1; n <= 25; ++n) {
            LabelSheet::Label label{QStringLiteral("FX-%1").arg(n, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("Modelo %1").arg(n), std::nullopt};
            if (n % 3 != 0)
                label.link = linkOf(n);
            if (n <= LabelSheet::perPage && label.link)
                firstPageLinks << *label.link;
            labels << label;
        }
        labels[1].model = QStringLiteral("Faca de churrasco com lâmina de aço carbono forjada à mão e cabo de "
                                         "chifre de búfalo, bainha de couro legítimo costurada");
        auto written = runTask(LabelSheet::generatePdf(labels));
        QVERIFY(written->value && written->value->has_value());
        QCOMPARE(**written->value, m_paths->documentsPath() + QStringLiteral("/etiquetas.pdf"));
        QCOMPARE(pdfPageCount(**written->value), 2);

        firstPageLinks.sort();
        const QrScan first = scanQrCodes(**written->value, 1);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.codes, firstPageLinks);
        const QrScan second = scanQrCodes(**written->value, 2);
        QCOMPARE(second.codes, QStringList{linkOf(25)});

        const QString text = pdfText(**written->value);
        for (const QString& shown : {QStringLiteral("FX-03"), QStringLiteral("Modelo 3"), QStringLiteral("FX-25")})
            QVERIFY2(text.contains(shown), qPrintable(shown));
        // A long model keeps two lines, the second cut short.
        QVERIFY(text.contains(QStringLiteral("Faca de churrasco")));
        QVERIFY(text.contains(QStringLiteral("…")));
        QVERIFY(!text.contains(QStringLiteral("costurada")));
    }
};

QTEST_MAIN(TestKnifeLabels)
#include "test_knife_labels.moc"
