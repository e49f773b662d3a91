// The knife editor's form without a screen: the knife into fields and back,
// the checks of the rows, the dollar value, the public code and link, and the
// photos' places.

#include "models/classification.h"
#include "models/knife.h"
#include "models/knife_form.h"
#include "models/store_profile.h"
#include "models/supplier.h"

#include <QTest>

Q_DECLARE_METATYPE(KnifeForm::Text)

namespace {

using Text = KnifeForm::Text;
using Money = KnifeForm::Money;

std::shared_ptr<Supplier> supplier(const QString& id)
{
    auto record = std::make_shared<Supplier>();
    record->id = id;
    return record;
}

std::shared_ptr<Classification> classification(const QString& id)
{
    auto record = std::make_shared<Classification>();
    record->id = id;
    return record;
}

std::shared_ptr<Knife> storedKnife()
{
    auto knife = std::make_shared<Knife>();
    knife->id = QStringLiteral("k1");
    knife->model = QStringLiteral("Velha");
    knife->knifeCode = QStringLiteral("FACA VELHA");
    knife->steelType = QStringLiteral("D2");
    knife->notes = QStringLiteral("Nota");
    knife->purchaseDate = QStringLiteral("2024-03-05");
    knife->purchaseValueBRL = 1234.5;
    knife->usdExchangeRate = 5.123;
    knife->status = QStringLiteral("sold");
    knife->isPublic = true;
    knife->highlighted = true;
    knife->publicSlug = QStringLiteral("outra");
    knife->publicDescription = QStringLiteral("Descrição");
    knife->supplier = supplier(QStringLiteral("s7"));
    knife->classification = classification(QStringLiteral("c2"));
    return knife;
}

QByteArray photo(char tag)
{
    return QByteArray(1, tag);
}

} // namespace

class TestKnifeForm : public QObject
{
    Q_OBJECT
private slots:
    void rowChecks_data()
    {
        QTest::addColumn<Text>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::newRow("model empty") << Text::Model << ""
                                     << "insertModel";
        QTest::newRow("model 2") << Text::Model << "ab"
                                 << "insertModel";
        QTest::newRow("model 3") << Text::Model << "abc"
                                 << "";
        QTest::newRow("code empty") << Text::Code << ""
                                    << "insertKnifeCode";
        QTest::newRow("steel empty") << Text::Steel << ""
                                     << "";
        QTest::newRow("steel 2") << Text::Steel << "ab"
                                 << "insertTypeSteel";
        QTest::newRow("steel blanks count") << Text::Steel << "a  "
                                            << "";
        QTest::newRow("total length 1") << Text::TotalLength << "3"
                                        << "insertTotalLength";
        QTest::newRow("total length 2") << Text::TotalLength << "30"
                                        << "";
        QTest::newRow("spine 1") << Text::SpineThickness << "5"
                                 << "insertBackThickness";
        QTest::newRow("maker 2") << Text::Maker << "Zé"
                                 << "enterCuttersName";
        QTest::newRow("notes 2") << Text::Notes << "ok"
                                 << "requiredNote";
        QTest::newRow("public title free") << Text::PublicTitle << "x"
                                           << "";
    }
    void rowChecks()
    {
        QFETCH(Text, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(KnifeForm::textCheck(field, value).value_or(QString()), message);
    }

    void dollarValueFollowsReaisAndRate_data()
    {
        QTest::addColumn<double>("reais");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("dollars");
        QTest::newRow("1000 at 5") << 1000.0 << 5.0 << 200.0;
        QTest::newRow("100 at 3, cents") << 100.0 << 3.0 << 33.33;
        QTest::newRow("rate zero") << 1000.0 << 0.0 << 0.0;
        QTest::newRow("reais zero") << 0.0 << 5.0 << 0.0;
    }
    void dollarValueFollowsReaisAndRate()
    {
        QFETCH(double, reais);
        QFETCH(double, rate);
        QFETCH(double, dollars);
        KnifeForm form;
        form.setMoney(Money::PurchaseUSD, 99);
        form.setMoney(Money::PurchaseBRL, reais);
        form.setMoney(Money::ExchangeRate, rate);
        QCOMPARE(form.money(Money::PurchaseUSD), dollars);
        QCOMPARE(KnifeForm::moneyCheck(Money::PurchaseUSD, -1).value_or(QString()),
                 QStringLiteral("enterThePurchaseAmountInDollars"));
        QVERIFY(!KnifeForm::moneyCheck(Money::SellingPrice, -1));
    }

    // The public code: code, else the stored public slug, else what the field holds, else title or model.
    void publicCodePrecedence_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("slug");
        QTest::newRow("code") << "Faca 01"
                              << "outra"
                              << "T"
                              << "M"
                              << "faca-01";
        QTest::newRow("stored") << ""
                                << "Outra Faca"
                                << "T"
                                << "M"
                                << "outra-faca";
        QTest::newRow("title") << ""
                               << ""
                               << "Título Ç"
                               << "M"
                               << "titulo-c";
        QTest::newRow("model") << ""
                               << ""
                               << ""
                               << "Bowie 2"
                               << "bowie-2";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void publicCodePrecedence()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        QFETCH(QString, model);
        QFETCH(QString, slug);
        auto knife = std::make_shared<Knife>();
        if (!stored.isEmpty())
            knife->publicSlug = stored;
        KnifeForm form(knife);
        form.load();
        form.setText(Text::PublicSlug, QString());
        form.setText(Text::PublicTitle, title);
        form.setText(Text::Model, model);
        form.setText(Text::Code, code);
        QCOMPARE(form.text(Text::PublicSlug), slug);
    }

    void clearedCodeKeepsThePublicCode()
    {
        KnifeForm form;
        form.setText(Text::Code, QStringLiteral("FACA 01"));
        form.setText(Text::Code, QString());
        QCOMPARE(form.text(Text::PublicSlug), QStringLiteral("faca-01"));
    }

    void publicLinkAndShareText_data()
    {
        QTest::addColumn<QString>("storeSlug");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link");
        QTest::newRow("store and code") << "loja-da-ana"
                                        << "X 1"
                                        << "https://c.example/loja/loja-da-ana/faca/x-1";
        QTest::newRow("no store slug") << ""
                                       << "X 1"
                                       << "";
        QTest::newRow("no code") << "loja-da-ana"
                                 << ""
                                 << "";
    }
    void publicLinkAndShareText()
    {
        QFETCH(QString, storeSlug);
        QFETCH(QString, code);
        QFETCH(QString, link);
        KnifeForm form;
        auto store = std::make_shared<StoreProfile>();
        if (!storeSlug.isEmpty())
            store->slug = storeSlug;
        form.setStoreProfile(store);
        form.setText(Text::Code, code);
        const QString base = QStringLiteral("https://c.example");
        QCOMPARE(form.publicUrl(base).value_or(QString()), link);
        form.setText(Text::PublicTitle, QStringLiteral("Faca X"));
        QCOMPARE(form.shareText(base), QStringLiteral("Olá, tenho interesse na faca Faca X.\nLink: ") + link);
    }

    void switchingPublicationOnFillsTitleAndCode()
    {
        KnifeForm form;
        form.setText(Text::Model, QStringLiteral("Faca X"));
        form.setPublic(true);
        QVERIFY(form.isPublic());
        QCOMPARE(form.text(Text::PublicTitle), QStringLiteral("Faca X"));
        QCOMPARE(form.text(Text::PublicSlug), QStringLiteral("faca-x"));
        // A title already there stays.
        form.setText(Text::Model, QStringLiteral("Outra"));
        form.setPublic(false);
        QCOMPARE(form.text(Text::PublicTitle), QStringLiteral("Faca X"));
    }

    void aStoredKnifeFillsTheFieldsAndGoesBackUnchanged()
    {
        auto knife = storedKnife();
        KnifeForm form(knife);
        QVERIFY(form.isEdit());
        form.setSuppliers({supplier(QStringLiteral("s1"))});
        form.setClassifications({classification(QStringLiteral("c1")), classification(QStringLiteral("c2"))});
        form.load();
        QCOMPARE(form.text(Text::Code), QStringLiteral("FACA VELHA"));
        QCOMPARE(form.text(Text::PublicTitle), QStringLiteral("Velha")); // no title: the model
        QCOMPARE(form.text(Text::PublicSlug), QStringLiteral("faca-velha"));
        QCOMPARE(form.text(Text::Construction), QString());
        QCOMPARE(form.money(Money::ExchangeRate), 5.12); // to cents, as the field shows it
        QCOMPARE(form.date(), std::optional<QDate>(QDate(2024, 3, 5)));
        QVERIFY(form.isPublic() && form.highlighted() && !form.showPrice());
        // The supplier the list lacks comes first, selected; the classification is found by id.
        QCOMPARE(form.suppliers().size(), 2);
        QCOMPARE(form.suppliers().first(), knife->supplier);
        QCOMPARE(form.selectedSupplier(), knife->supplier);
        QCOMPARE(form.selectedClassification(), form.classifications().at(1));

        const Knife sent = form.toKnife(nullptr);
        QCOMPARE(sent.id, knife->id);
        QCOMPARE(sent.model, knife->model);
        QCOMPARE(sent.steelType, knife->steelType);
        QCOMPARE(sent.constructionType, std::optional<QString>(QString()));
        QCOMPARE(sent.notes, knife->notes);
        QCOMPARE(sent.purchaseDate, knife->purchaseDate);
        QCOMPARE(sent.purchaseValueBRL, knife->purchaseValueBRL);
        QCOMPARE(sent.status, knife->status);
        QCOMPARE(sent.publicTitle, std::optional<QString>(QStringLiteral("Velha")));
        QCOMPARE(sent.publicSlug, std::optional<QString>(QStringLiteral("faca-velha")));
        QCOMPARE(sent.publicDescription, knife->publicDescription);
        QCOMPARE(sent.supplier, knife->supplier);
        QCOMPARE(sent.viewsCount, 0);
        QVERIFY(!sent.photos);
    }

    // A copy records the next knife of a series: the details, without id,
    // code, public link, photos or publication.
    void aCopyStartsANewKnife()
    {
        auto knife = storedKnife();
        knife->photos = QStringList{QStringLiteral("http://x/1.jpg")};
        KnifeForm form(nullptr, knife);
        QVERIFY(!form.isEdit() && form.isCopy());
        form.setSuppliers({supplier(QStringLiteral("s7"))});
        form.load();
        QCOMPARE(form.text(Text::Code), QString());
        QCOMPARE(form.text(Text::PublicSlug), QString());
        QVERIFY(!form.isPublic() && !form.highlighted());
        QVERIFY(form.photos().isEmpty());
        const Knife sent = form.toKnife(nullptr);
        QCOMPARE(sent.id, std::nullopt);
        QCOMPARE(sent.model, knife->model);
        QCOMPARE(sent.steelType, knife->steelType);
        QCOMPARE(sent.purchaseValueBRL, knife->purchaseValueBRL);
        QCOMPARE(sent.status, knife->status);
        QCOMPARE(sent.knifeCode, std::optional<QString>(QString()));
        QVERIFY(sent.publicSlug != knife->publicSlug);
        QVERIFY(!sent.isPublic);
        QCOMPARE(sent.supplier->id, knife->supplier->id);
        QVERIFY(!sent.photos);
        // Editing wins over a copy.
        QVERIFY(!KnifeForm(knife, knife).isCopy());
    }

    void storedStatus_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("codes");
        const QStringList offered = KnifeForm::statusChoices();
        QTest::newRow("sold") << "sold"
                              << "sold" << offered;
        QTest::newRow("reserved is kept") << "reserved"
                                          << "reserved" << (offered + QStringList{"reserved"});
        QTest::newRow("none") << ""
                              << "inStock" << offered;
    }
    void storedStatus()
    {
        QFETCH(QString, stored);
        QFETCH(QString, status);
        QFETCH(QStringList, codes);
        QCOMPARE(KnifeForm::statusChoices(), QStringList({"sold", "inStock", "collection"}));
        auto knife = std::make_shared<Knife>();
        if (!stored.isEmpty())
            knife->status = stored;
        KnifeForm form(knife);
        form.load();
        QCOMPARE(form.status(), status);
        QCOMPARE(form.statusCodes(), codes);
        QCOMPARE(form.toKnife(nullptr).status, std::optional<QString>(status));
    }

    // The start sequence may end, or run again, after the person began: what they changed stays.
    void loadingAgainKeepsWhatWasChanged()
    {
        auto knife = storedKnife();
        KnifeForm form(knife);
        form.load();
        form.setText(Text::Notes, QStringLiteral("typed"));
        form.setMoney(Money::PurchaseBRL, 10);
        form.chooseStatus(QStringLiteral("collection"));
        form.chooseDate(QDate(2025, 1, 2));
        form.setShowPrice(true);
        form.setSuppliers({supplier(QStringLiteral("s1"))});
        form.chooseSupplier(0);
        form.load();
        QCOMPARE(form.text(Text::Notes), QStringLiteral("typed"));
        QCOMPARE(form.text(Text::Model), QStringLiteral("Velha"));
        QCOMPARE(form.money(Money::PurchaseBRL), 10.0);
        QCOMPARE(form.status(), QStringLiteral("collection"));
        QCOMPARE(form.date(), std::optional<QDate>(QDate(2025, 1, 2)));
        QVERIFY(form.showPrice() && form.isPublic());
        QCOMPARE(form.selectedSupplier()->id, std::optional<QString>(QStringLiteral("s1")));
        // A reload of the list brings new records: the choice follows by id.
        form.setSuppliers({supplier(QStringLiteral("s2")), supplier(QStringLiteral("s1"))});
        QCOMPARE(form.selectedSupplier(), form.suppliers().at(1));
    }

    void aNewKnifeIsEmptyInStock()
    {
        KnifeForm form;
        form.load();
        QVERIFY(!form.isEdit());
        QCOMPARE(form.status(), QStringLiteral("inStock"));
        QCOMPARE(form.photosCheck(), std::optional<QString>(QStringLiteral("requiredOneImage")));
        QCOMPARE(form.supplierCheck(), std::optional<QString>(QStringLiteral("supplierSelect")));
        QCOMPARE(form.classificationCheck(), std::optional<QString>(QStringLiteral("selectAClassification")));
        const Knife sent = form.toKnife(nullptr);
        QVERIFY(!sent.id);
        QVERIFY(!sent.purchaseDate);
        QCOMPARE(sent.model, std::optional<QString>(QString()));
    }

    void pickableDates()
    {
        QCOMPARE(KnifeForm::firstPickableDate(QDate(2026, 12, 14)), QDate(2025, 1, 1));
        QCOMPARE(KnifeForm::lastPickableDate(QDate(2026, 12, 14)), QDate(2027, 1, 1));
    }

    void photosKeepTheirPlaces()
    {
        KnifeForm form;
        const QStringList urls{"u1", "u2", "u3"};
        form.loadPhotos(urls, {photo('a'), std::nullopt, photo('c')});
        QCOMPARE(form.photos(), QList<QByteArray>({photo('a'), photo('c')}));
        QCOMPARE(form.missingPhotos().size(), 1);
        QCOMPARE(form.missingPhotos().first().number, 2);
        const auto places = form.photoSlots();
        QCOMPARE(places.size(), 3);
        QVERIFY(!places.at(0).missing && places.at(1).missing && !places.at(2).missing);
        QCOMPARE(places.at(2).index, 1);
        QVERIFY(!form.photosCheck());

        // Still failing, then back in its place.
        form.restorePhotos(form.missingPhotos(), {std::nullopt});
        QCOMPARE(form.missingPhotos().size(), 1);
        form.restorePhotos(form.missingPhotos(), {photo('b')});
        QVERIFY(form.missingPhotos().isEmpty());
        QCOMPARE(form.photos(), QList<QByteArray>({photo('a'), photo('b'), photo('c')}));

        // Four at most; once changed by hand a late download does not replace them.
        QVERIFY(form.addPhoto(photo('d')));
        QVERIFY(!form.addPhoto(photo('e')));
        form.removePhoto(0);
        form.loadPhotos(urls, {photo('x'), photo('y'), photo('z')});
        QCOMPARE(form.photos(), QList<QByteArray>({photo('b'), photo('c'), photo('d')}));
    }
};

QTEST_GUILESS_MAIN(TestKnifeForm)
#include "test_knife_form.moc"
