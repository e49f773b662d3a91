// The store profile screen's form without a screen: the slug of the name, the
// WhatsApp and social account rules both ways, the state and its cities, the
// checks, and the profile it sends.

#include "helpers/text_input_formatter.h"
#include "models/store_profile.h"
#include "models/store_profile_form.h"

#include <QTest>

using Text = StoreProfileForm::Text;
using Check = StoreProfileForm::Check;

namespace {

Municipio city(const char* name)
{
    Municipio m;
    m.nome = QString::fromUtf8(name);
    return m;
}

} // namespace

class TestStoreProfileForm : public QObject
{
    Q_OBJECT
private slots:
    void slugFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        // clang-format off
        QTest::newRow("capitals, blanks, accents") << QStringLiteral("  Cutelaria  ÁVILA   e Filhos Ção ") << QStringLiteral("cutelaria-avila-e-filhos-cao");
        QTest::newRow("symbols between words") << QStringLiteral("Facas & Cia. (SP)") << QStringLiteral("facas-cia-sp");
        QTest::newRow("symbols only") << QStringLiteral("@#$ %&*") << QString();
        // clang-format on
    }
    void slugFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        StoreProfileForm form;
        form.setText(Text::StoreName, name);
        QCOMPARE(form.text(Text::Slug), slug);
        // An empty slug is what stops the save.
        QCOMPARE(form.validate(Check::Slug).has_value(), slug.size() < 3);
    }

    void checks()
    {
        StoreProfileForm form;
        QCOMPARE(form.validate(Check::StoreName), std::optional<QString>(QStringLiteral("storeNameRequired")));
        QCOMPARE(form.validate(Check::Slug), std::optional<QString>(QStringLiteral("storeSlugRequired")));
        QCOMPARE(form.validate(Check::State), std::optional<QString>(QStringLiteral("storeStateRequired")));
        QCOMPARE(form.validate(Check::City), std::optional<QString>(QStringLiteral("storeCityRequired")));
        form.setText(Text::StoreName, QStringLiteral("Ab"));
        QVERIFY(form.validate(Check::StoreName));
        form.setText(Text::StoreName, QStringLiteral("Abc"));
        form.chooseState(QStringLiteral("Distrito Federal"));
        form.setText(Text::City, QStringLiteral("Brasília"));
        QVERIFY(form.isValid());
    }

    void whatsappOpens_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // when saved back unchanged
        // clang-format off
        QTest::newRow("13 digits with 55") << QStringLiteral("+55 (11) 98765-4321") << QStringLiteral("BR") << QStringLiteral("(11) 98765-4321") << QStringLiteral("5511987654321");
        QTest::newRow("12 digits without 55") << QStringLiteral("441234567890") << QStringLiteral("OTHER") << QStringLiteral("441234567890") << QStringLiteral("441234567890");
        QTest::newRow("11 digits") << QStringLiteral("11987654321") << QStringLiteral("BR") << QStringLiteral("(11) 98765-4321") << QStringLiteral("5511987654321");
        QTest::newRow("55 and only 11 digits") << QStringLiteral("55119876543") << QStringLiteral("BR") << QStringLiteral("(55) 11987-6543") << QStringLiteral("5555119876543");
        QTest::newRow("nothing") << QString() << QStringLiteral("BR") << QString() << QString();
        // clang-format on
    }
    void whatsappOpens()
    {
        QFETCH(QString, stored);
        QFETCH(QString, country);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        const auto opened =
            StoreProfileForm::openWhatsapp(stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        QCOMPARE(opened.country, country);
        QCOMPARE(opened.text, shown);
        QCOMPARE(StoreProfileForm::whatsappValue(opened.country, opened.text),
                 saved.isNull() ? std::nullopt : std::optional<QString>(saved));
    }

    void whatsappSaves()
    {
        QCOMPARE(StoreProfileForm::whatsappValue(QStringLiteral("BR"), QStringLiteral("(11) 98765-4321")),
                 std::optional<QString>(QStringLiteral("5511987654321")));
        QCOMPARE(StoreProfileForm::whatsappValue(QStringLiteral("OTHER"), QStringLiteral("351912345678")),
                 std::optional<QString>(QStringLiteral("351912345678")));
        QCOMPARE(StoreProfileForm::whatsappValue(QStringLiteral("BR"), QStringLiteral("() -")), std::nullopt);

        StoreProfileForm form;
        form.setText(Text::Whatsapp, QStringLiteral("(11) 98765-4321"));
        form.chooseWhatsappCountry(QStringLiteral("OTHER"));
        QCOMPARE(form.text(Text::Whatsapp), QString());
        QCOMPARE(form.whatsappMask(), QStringLiteral("################"));
        form.chooseWhatsappCountry(QString());
        QCOMPARE(form.whatsappCountry(), QStringLiteral("BR"));
        QCOMPARE(form.whatsappMask(), QStringLiteral("(##) #####-####"));
    }

    void socialAccounts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        // clang-format off
        QTest::newRow("full address") << QStringLiteral("https://www.instagram.com/cutelaria.avila/") << QStringLiteral("cutelaria.avila") << QStringLiteral("instagram.com/cutelaria.avila");
        QTest::newRow("domain form") << QStringLiteral("instagram.com/faca_sp") << QStringLiteral("faca_sp") << QStringLiteral("instagram.com/faca_sp");
        QTest::newRow("bare name with blanks") << QStringLiteral("  faca-sp ") << QStringLiteral("faca-sp") << QStringLiteral("instagram.com/faca-sp");
        QTest::newRow("domain alone") << QStringLiteral("http://instagram.com") << QString() << QString();
        // clang-format on
    }
    void socialAccounts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        const QString domain = StoreProfileForm::instagramDomain;
        QCOMPARE(StoreProfileForm::stripSocial(stored, domain), shown);
        QCOMPARE(StoreProfileForm::socialUrl(shown, domain),
                 saved.isEmpty() ? std::nullopt : std::optional<QString>(saved));
        QCOMPARE(StoreProfileForm::stripSocial(std::nullopt, domain), QString());
    }

    // Typed characters outside the account's set are dropped; a pasted address
    // leaves only its account name.
    void socialInput()
    {
        const auto input = StoreProfileForm::socialFormatter(StoreProfileForm::instagramDomain);
        QCOMPARE(input->formatEditUpdate({QStringLiteral("fac"), 3}, {QStringLiteral("fac/"), 4}),
                 (TextEditingValue{QStringLiteral("fac"), 3}));
        QCOMPARE(input->formatEditUpdate({QStringLiteral("fac"), 3}, {QStringLiteral("faca"), 4}),
                 (TextEditingValue{QStringLiteral("faca"), 4}));
        QCOMPARE(input->formatEditUpdate({}, {QStringLiteral("https://www.instagram.com/ponta.fina/"), 37}),
                 (TextEditingValue{QStringLiteral("ponta.fina"), 10}));
        QCOMPARE(input->formatEditUpdate({QStringLiteral("ab"), 1}, {QStringLiteral("afaça @sp/b"), 10}),
                 (TextEditingValue{QStringLiteral("afaaspb"), 6}));
    }

    void fillAndBuild()
    {
        auto stored = std::make_shared<StoreProfile>();
        stored->id = QStringLiteral("p1");
        stored->storeName = QStringLiteral("Cutelaria Ávila");
        stored->slug = QStringLiteral("cutelaria-avila-2");
        stored->logo = QStringLiteral("http://x/logo.jpg");
        stored->whatsapp = QStringLiteral("5511987654321");
        stored->instagram = QStringLiteral("https://instagram.com/avila");
        stored->facebook = QStringLiteral("www.facebook.com/avila.facas");
        stored->state = QStringLiteral("SP");
        stored->city = QStringLiteral("Campinas");
        stored->isActive = true;
        StoreProfileForm form;
        form.fill(stored);
        // The stored slug stays until the name changes.
        QCOMPARE(form.text(Text::Slug), QStringLiteral("cutelaria-avila-2"));
        QCOMPARE(form.stateName(), QStringLiteral("São Paulo"));
        QCOMPARE(form.text(Text::Instagram), QStringLiteral("avila"));
        QCOMPARE(form.text(Text::Facebook), QStringLiteral("avila.facas"));
        QCOMPARE(form.text(Text::Description), QString());
        QVERIFY(form.isActive());

        const StoreProfile sent = form.build();
        QCOMPARE(sent.id, stored->id);
        QCOMPARE(sent.logo, stored->logo);
        QCOMPARE(sent.banner, std::nullopt);
        QCOMPARE(sent.whatsapp, stored->whatsapp);
        QCOMPARE(sent.instagram, std::optional<QString>(QStringLiteral("instagram.com/avila")));
        QCOMPARE(sent.facebook, std::optional<QString>(QStringLiteral("facebook.com/avila.facas")));
        QCOMPARE(sent.state, std::optional<QString>(QStringLiteral("SP")));
        QCOMPARE(sent.country, std::optional<QString>(QStringLiteral("Brasil")));
        QCOMPARE(sent.description, std::optional<QString>(QString()));
        QVERIFY(sent.isActive);

        // A state written out by hand stays as it was, and sends no code.
        QCOMPARE(StoreProfileForm::stateNameOf(QStringLiteral("Brasília-DF")), QStringLiteral("Brasília-DF"));
        QCOMPARE(StoreProfileForm::stateNameOf(QString()), QString());
        form.chooseState(QStringLiteral("Brasília-DF"));
        QCOMPARE(form.build().state, std::nullopt);
    }

    void stateAndCities()
    {
        StoreProfileForm form;
        form.chooseState(QStringLiteral("São Paulo"));
        form.setCities({city("Santos"), city("São Paulo"), city("São Vicente"), Municipio(), city("Sorocaba")});
        form.setText(Text::City, QStringLiteral("Santos"));
        // clang-format off
        QCOMPARE(form.citySuggestions(QString()), (QStringList{"Santos", "São Paulo", "São Vicente", "", "Sorocaba"}));
        QCOMPARE(form.citySuggestions(QStringLiteral("  SAO ")), (QStringList{"São Paulo", "São Vicente"}));
        QCOMPARE(form.citySuggestions(QStringLiteral("cab")), (QStringList{"Sorocaba"}));
        // clang-format on
        QCOMPARE(form.stateCode(), std::optional<QString>(QStringLiteral("SP")));

        form.chooseState(QStringLiteral("Rio de Janeiro"));
        QCOMPARE(form.text(Text::City), QString());
        QVERIFY(form.cities().isEmpty());
        QCOMPARE(form.stateCode(), std::optional<QString>(QStringLiteral("RJ")));
    }

    void slugCandidates()
    {
        QCOMPARE(StoreProfileForm::slugCandidate(QStringLiteral("avila"), 1), QStringLiteral("avila"));
        QCOMPARE(StoreProfileForm::slugCandidate(QStringLiteral("avila"), 2), QStringLiteral("avila-2"));
        QCOMPARE(StoreProfileForm::slugCandidate(QStringLiteral("avila"), 50), QStringLiteral("avila-50"));
        QCOMPARE(StoreProfileForm::timestampedSlug(QStringLiteral("avila"), 1765700000123),
                 QStringLiteral("avila-1765700000123"));
    }
};

QTEST_GUILESS_MAIN(TestStoreProfileForm)
#include "test_store_profile_form.moc"
