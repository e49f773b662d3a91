// Slugs, public codes and links of the catalogue, and the table sort key.

#include "helpers/public_links.h"
#include "models/knife.h"
#include "models/store_profile.h"

#include <QTest>

class TestPublicLinks : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs an input with its expected slug: letters are lowercased and accents folded,
    // and every run of other characters becomes one hyphen, trimmed at both ends. In the first row
    // Ñ is not folded to n but joins the run between "acao" and "01", so a single hyphen remains
    // there.
    void slugify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        // clang-format off
        QTest::newRow("accents folded, ñ separates") << "Faca Ação Ñ 01" << "faca-acao-01";
        QTest::newRow("edges trimmed") << "--ABC--" << "abc";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("capital accents") << "ÉPICA Úmida" << "epica-umida";
        QTest::newRow("symbols collapse") << "a  /b__c" << "a-b-c";
        QTest::newRow("only symbols") << "***" << "";
        // clang-format on
    }
    void slugify()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(PublicLinks::slugify(text), slug);
    }

    // Rows give the expected URL as base, "/loja/", the store slug, "/faca/" and the knife part.
    // "FX 01" turns into "fx-01", so the code goes through slugify. A code of only blanks falls
    // back to publicSlug as it stands. Having no store slug, or having neither code nor public
    // slug, gives no link.
    void knifeLinks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("publicSlug");
        QTest::addColumn<QString>("storeSlug");
        QTest::addColumn<QString>("link"); // empty: none
        // clang-format off
        QTest::newRow("from the code") << "FX 01" << "" << "loja-a" << "https://cat.example/loja/loja-a/faca/fx-01";
        QTest::newRow("blank code falls back to the public slug")
            << "   " << "x1" << "loja-a" << "https://cat.example/loja/loja-a/faca/x1";
        QTest::newRow("no store slug, no link") << "FX-01" << "" << "" << "";
        QTest::newRow("no code at all, no link") << "" << "" << "loja-a" << "";
        // clang-format on
    }
    void knifeLinks()
    {
        QFETCH(QString, code);
        QFETCH(QString, publicSlug);
        QFETCH(QString, storeSlug);
        QFETCH(QString, link);
        Knife knife;
        knife.knifeCode = code;
        knife.publicSlug = publicSlug;
        StoreProfile store;
        store.slug = storeSlug;
        const auto url = PublicLinks::knifeUrl(QStringLiteral("https://cat.example"), &store, knife);
        // value_or turns a missing link into an empty string, which is how the data rows spell
        // "none".
        QCOMPARE(url.value_or(QString()), link);
    }

    // The expected keys are lowercase with accents removed, and every blank, separator and symbol
    // other than underscore is dropped. Letters with no decomposition are spelled out, as in Ø→o,
    // Æ→ae, ß→ss, Ł→l, Đ→d and þ→th. Greek, CJK and fullwidth digits such as "２０" leave nothing,
    // and in the last row ǅ leaves nothing either.
    void normalizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("accents, blanks and case") << "Ação Ímpar" << "acaoimpar";
        QTest::newRow("separators dropped") << "AB-12 (x)/y\\z" << "ab12xyz";
        QTest::newRow("symbols dropped, underscore kept") << "a_b#c!" << "a_bc";
        QTest::newRow("letters without decomposition")
            << "Ødegaard Æsir Straße Łódź Đakovo þorn" << "odegaardaesirstrasselodzdakovothorn";
        QTest::newRow("letters outside the Latin alphabet dropped") << "Ωmega 日本 ２０" << "mega";
        // A cedilla and a tilde stored as separate marks after c and a are dropped, giving "acao"
        // as for the precomposed "Ação" in the first row.
        QTest::newRow("a mark typed apart from its letter") << QString::fromUtf8("Ac\u0327a\u0303o") << "acao";
        QTest::newRow("Latin Extended letters") << "Šťastný Ğ ǅ" << "stastnyg";
        // clang-format on
    }
    void normalizeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(::normalizeText(text), key);
        // An absent value yields an empty key instead of failing.
        QCOMPARE(::normalizeText(std::nullopt), QString());
    }
};

QTEST_GUILESS_MAIN(TestPublicLinks)
#include "test_public_links.moc"
