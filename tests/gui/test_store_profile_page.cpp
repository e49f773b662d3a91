// "Minha Loja" against a scripted backend: opening a stored profile, the slug
// of the name and the link, the checks, a free slug, the WhatsApp country, the
// state and its cities, and the uploads of the logo and the banner.

#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "store_test_support.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "router/navigator.h"
#include "utils/deployment_settings.h"
#include "views/contacts/round_picture.h"
#include "views/knifes/knife_widgets.h"
#include "views/store/store_profile_page.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/progress_overlay.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDateTime>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using Text = StoreProfileForm::Text;

namespace {

Json storedProfile()
{
    return Json{{"id", "p1"},
                {"storeName", "Cutelaria Ávila"},
                {"slug", "cutelaria-avila"},
                {"whatsapp", "5511987654321"},
                {"instagram", "https://www.instagram.com/cutelaria.avila/"},
                {"facebook", "facebook.com/avila"},
                {"state", "SP"},
                {"city", "Santos"},
                {"isActive", true}};
}

void choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Key by key at the cursor, as a person types (accented letters arrive as text).
void typeKeys(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QSize jpegSize(const QString& base64)
{
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG").size();
}

} // namespace

class TestStoreProfilePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_backend->server.baseUrl().toUtf8());
        qputenv("VORAK_IBGE_URL", m_backend->server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().ibgeBaseUrl, m_backend->server.baseUrl());
        QVERIFY(m_pictures.isValid());
        for (const auto& [name, size] : {std::pair{"logo.png", QSize(900, 900)}, {"banner.png", QSize(2400, 800)}}) {
            QFile file(m_pictures.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pictureBytes(Qt::darkMagenta, size));
        }
    }

    void init()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_picker = std::make_shared<ScriptedFilePicker>();
        m_env->registry.provide<FilePicker>(m_picker);
        m_share = std::make_shared<RecordingShareSheet>();
        m_env->registry.provide<ShareSheet>(m_share);
        m_backend->server.requests.clear();
        m_backend->profile.reset();
        m_backend->takenSlugs.clear();
        m_backend->readStatus = m_backend->writeStatus = m_backend->logoStatus = m_backend->bannerStatus = 200;
        m_backend->slugStatus = m_backend->citiesStatus = 200;
        m_backend->holdCities = false;
        m_app = std::make_unique<MyApp>();
        m_args = showHomeSignedIn(*m_app);
    }

    void cleanup()
    {
        m_backend->server.releaseHeld({200, "[]"});
        ProgressOverlay::dismiss();
        m_app.reset();
        m_env.reset();
    }

    // A stored profile opens with its inputs by the loading rules, and its state's cities.
    void opensStoredProfile()
    {
        m_backend->profile = storedProfile();
        StoreProfilePage* page = openPage();
        QCOMPARE(page->field(Text::StoreName)->text(), QStringLiteral("Cutelaria Ávila"));
        QCOMPARE(page->field(Text::Slug)->text(), QStringLiteral("cutelaria-avila"));
        QCOMPARE(page->countryChoice()->comboBox()->currentData().toString(), QStringLiteral("BR"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QStringLiteral("(11) 98765-4321"));
        QCOMPARE(page->field(Text::Instagram)->text(), QStringLiteral("cutelaria.avila"));
        QCOMPARE(page->field(Text::Facebook)->text(), QStringLiteral("avila"));
        QCOMPARE(page->stateChoice()->comboBox()->currentText(), QStringLiteral("São Paulo"));
        QCOMPARE(page->field(Text::City)->text(), QStringLiteral("Santos"));
        QVERIFY(page->activeSwitch()->isChecked());
        QCOMPARE(page->form().cities().size(), 4);
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/api/v1/localidades/estados/SP/municipios?orderBy=nome")).size(),
                 1);
        QVERIFY(!page->linkRow()->isHidden());
        QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("logoButton"))->text(),
                 QStringLiteral("Selecionar logo"));

        // A foreign number of 12 digits opens as "Outro", unformatted.
        (*m_backend->profile)["whatsapp"] = "441234567890";
        page = openPage();
        QCOMPARE(page->countryChoice()->comboBox()->currentData().toString(), QStringLiteral("OTHER"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QStringLiteral("441234567890"));
    }

    // The slug follows every change of the name, and the link row with it; the
    // link buttons use the slug as it stands, saved or not.
    void nameGivesSlugAndLink()
    {
        StoreProfilePage* page = openPage();
        QVERIFY(page->linkRow()->isHidden());
        typeKeys(page->field(Text::StoreName)->lineEdit(), QStringLiteral("Facas  do SERTÃO"));
        QCOMPARE(page->field(Text::Slug)->text(), QStringLiteral("facas-do-sertao"));
        QVERIFY(!page->linkRow()->isHidden());
        const QString link = m_backend->catalogUrl() + QStringLiteral("/loja/facas-do-sertao");
        page->findChild<QPushButton*>(QStringLiteral("copyLinkButton"))->click();
        QCOMPARE(m_env->clipboard->content, link);
        page->findChild<QPushButton*>(QStringLiteral("openStoreButton"))->click();
        QTRY_COMPARE(m_env->urls->launched, (QList<QUrl>{QUrl(link)}));
        page->findChild<QPushButton*>(QStringLiteral("shareStoreButton"))->click();
        QTRY_COMPARE(m_share->shared.size(), 1);
        QCOMPARE(m_share->shared.first().first, link);
        // Nothing was sent for it.
        QVERIFY(m_backend->requestsTo(QStringLiteral("/store-profile/slug")).isEmpty());

        Localization::instance().setLocale(QStringLiteral("en_US"));
        QCOMPARE(page->field(Text::StoreName)->label(), QStringLiteral("Store name"));
        QCOMPARE(page->countryChoice()->comboBox()->currentText(), QStringLiteral("Brazil"));
        QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("openStoreButton"))->text(),
                 QStringLiteral("View store"));
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
        QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("openStoreButton"))->text(), QStringLiteral("Ver loja"));
    }

    // The checks run only when saving; a name of symbols leaves no slug.
    void checksWhenSaving()
    {
        StoreProfilePage* page = openPage();
        typeKeys(page->field(Text::StoreName)->lineEdit(), QStringLiteral("@#$ %&*"));
        QVERIFY(!page->field(Text::Slug)->hasError());
        save(page);
        QCOMPARE(page->field(Text::StoreName)->errorText(), QString());
        QCOMPARE(page->field(Text::Slug)->errorText(), QStringLiteral("Informe o slug"));
        QCOMPARE(page->stateChoice()->errorLabel()->text(), QStringLiteral("Selecione o estado"));
        QCOMPARE(page->field(Text::City)->errorText(), QStringLiteral("Selecione a cidade"));
        QTest::qWait(50);
        QVERIFY(m_backend->requestsTo(QStringLiteral("/store-profile/slug/")).isEmpty());
        QVERIFY(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").isEmpty());
        QVERIFY(m_backend->requestsTo(QStringLiteral("/store-profile"), "PUT").isEmpty());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    // The base slug and its forms up to 4 are taken: the store gets "-5", and the
    // first save switches later ones from create to update.
    void freeSlugThenUpdate()
    {
        m_backend->takenSlugs = {"facas-avila", "facas-avila-2", "facas-avila-3", "facas-avila-4"};
        StoreProfilePage* page = openPage();
        fillRequired(page, QStringLiteral("Facas Ávila"));
        save(page);
        QTRY_COMPARE(ProgressOverlay::text(), QStringLiteral("Loja salva com sucesso"));
        const auto created = m_backend->requestsTo(QStringLiteral("/store-profile"), "POST");
        QCOMPARE(created.size(), 1);
        const Json sent = StoreBackend::body(created.first());
        QCOMPARE(textOf(sent["slug"]), QStringLiteral("facas-avila-5"));
        QCOMPARE(textOf(sent["state"]), QStringLiteral("DF"));
        QCOMPARE(textOf(sent["city"]), QStringLiteral("Brasília"));
        QCOMPARE(textOf(sent["country"]), QStringLiteral("Brasil"));
        QCOMPARE(textOf(sent["whatsapp"]), QStringLiteral("5561912345678"));
        QCOMPARE(textOf(sent["instagram"]), QStringLiteral("instagram.com/facas.avila"));
        QVERIFY(sent["isActive"].get<bool>());
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile/slug/")).size(), 5);
        QCOMPARE(page->field(Text::Slug)->text(), QStringLiteral("facas-avila-5"));

        save(page);
        QTRY_COMPARE(m_backend->requestsTo(QStringLiteral("/store-profile/me"), "PUT").size(), 1);
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").size(), 1);
    }

    // Slug checks that get no answer: the time-stamped slug, without waiting out
    // a time limit for each of the other candidates.
    void unansweredSlugCheck()
    {
        m_backend->slugStatus = 503;
        StoreProfilePage* page = openPage();
        fillRequired(page, QStringLiteral("Facas Ávila"));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        save(page);
        QTRY_COMPARE(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").size(), 1);
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile/slug/")).size(), 1);
        const QString slug =
            textOf(StoreBackend::body(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").first())["slug"]);
        QVERIFY2(slug.startsWith(QStringLiteral("facas-avila-")), qPrintable(slug));
        QVERIFY(slug.mid(12).toLongLong() >= before);
    }

    // A refused save keeps the input and says so.
    void refusedSave()
    {
        m_backend->writeStatus = 500;
        StoreProfilePage* page = openPage();
        fillRequired(page, QStringLiteral("Facas Ávila"));
        save(page);
        QTRY_COMPARE(ProgressOverlay::text(), QStringLiteral("Não foi possível salvar os dados da loja"));
        QCOMPARE(page->form().loaded(), nullptr);
        QCOMPARE(page->field(Text::StoreName)->text(), QStringLiteral("Facas Ávila"));
    }

    // Another country empties the number and changes the mask.
    void countryEmptiesNumber()
    {
        m_backend->profile = storedProfile();
        StoreProfilePage* page = openPage();
        choose(page->countryChoice()->comboBox(), QStringLiteral("Outro"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QString());
        typeKeys(page->field(Text::Whatsapp)->lineEdit(), QStringLiteral("+351 912-345-678"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QStringLiteral("351912345678"));
        choose(page->countryChoice()->comboBox(), QStringLiteral("Brasil"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QString());
        typeKeys(page->field(Text::Whatsapp)->lineEdit(), QStringLiteral("11987654321"));
        QCOMPARE(page->field(Text::Whatsapp)->text(), QStringLiteral("(11) 98765-4321"));
    }

    // Another state empties the city and loads its cities, a thin bar standing in
    // for the input meanwhile; typed text narrows the suggestions.
    void stateLoadsItsCities()
    {
        m_backend->profile = storedProfile();
        StoreProfilePage* page = openPage();
        m_backend->holdCities = true;
        choose(page->stateChoice()->comboBox(), QStringLiteral("Rio de Janeiro"));
        QCOMPARE(page->field(Text::City)->text(), QString());
        QTRY_COMPARE(m_backend->server.heldCount(), 1);
        QVERIFY(page->isCityLoading());
        QVERIFY(!page->cityProgress()->isHidden());
        QVERIFY(page->field(Text::City)->isHidden());
        m_backend->server.releaseHeld({200, R"([{"id": 1, "nome": "Niterói"}, {"id": 2, "nome": "Rio de Janeiro"}])"});
        QTRY_VERIFY(!page->isCityLoading());
        QVERIFY(!page->field(Text::City)->isHidden());
        QCOMPARE(page->form().citySuggestions(QString()), (QStringList{"Niterói", "Rio de Janeiro"}));

        QLineEdit* city = page->field(Text::City)->lineEdit();
        city->setFocus();
        typeKeys(city, QStringLiteral("NITE"));
        auto* model = qobject_cast<QStringListModel*>(page->cityCompleter()->model());
        QCOMPARE(model->stringList(), QStringList{QStringLiteral("Niterói")});
        emit page->cityCompleter()->activated(QStringLiteral("Niterói"));
        QCOMPARE(page->field(Text::City)->text(), QStringLiteral("Niterói"));
        QCOMPARE(page->form().text(Text::City), QStringLiteral("Niterói"));
        // Any typed city is accepted.
        typeKeys(city, QStringLiteral(" Velha"));
        QCOMPARE(page->form().text(Text::City), QStringLiteral("Niterói Velha"));
    }

    // A failed city lookup says so and offers another try; a city may still be typed.
    void failedCityLookup()
    {
        m_backend->profile = storedProfile();
        m_backend->citiesStatus = 500;
        StoreProfilePage* page = openPage();
        QVERIFY(page->citiesFailed());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("cityFailure"))->isHidden());
        QCOMPARE(page->field(Text::City)->text(), QStringLiteral("Santos"));
        m_backend->citiesStatus = 200;
        page->findChild<QPushButton*>(QStringLiteral("cityRetry"))->click();
        QTRY_COMPARE(page->form().cities().size(), 4);
        QVERIFY(!page->citiesFailed());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("cityFailure"))->isHidden());
        QCOMPARE(page->field(Text::City)->text(), QStringLiteral("Santos"));
    }

    // A refused logo upload: the profile stays saved, the banner is not sent, and
    // the logo is sent again by the next save, then the banner.
    void failedLogoUploadKeepsLogo()
    {
        StoreProfilePage* page = openPage();
        m_picker->answers = {{m_pictures.filePath(QStringLiteral("logo.png"))},
                             {m_pictures.filePath(QStringLiteral("banner.png"))}};
        page->logoPicture()->click();
        QTRY_VERIFY(page->form().newLogo.has_value());
        QVERIFY(page->logoPicture()->hasPicture());
        QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("logoButton"))->text(), QStringLiteral("Editar logo"));
        page->findChild<QPushButton*>(QStringLiteral("bannerButton"))->click();
        QTRY_VERIFY(page->form().newBanner.has_value());
        fillRequired(page, QStringLiteral("Facas Ávila"));

        m_backend->logoStatus = 500;
        save(page);
        QTRY_COMPARE(ProgressOverlay::text(), QStringLiteral("Loja salva, mas não foi possível enviar o logo"));
        QVERIFY(page->form().loaded());
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").size(), 1);
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile/image/logo")).size(), 1);
        QVERIFY(m_backend->requestsTo(QStringLiteral("/store-profile/image/banner")).isEmpty());
        QVERIFY(page->form().newLogo && page->form().newBanner);

        m_backend->logoStatus = 200;
        save(page);
        QTRY_COMPARE(ProgressOverlay::text(), QStringLiteral("Loja salva com sucesso"));
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/store-profile/me"), "PUT").size(), 1);
        const auto logos = m_backend->requestsTo(QStringLiteral("/store-profile/image/logo"));
        const auto banners = m_backend->requestsTo(QStringLiteral("/store-profile/image/banner"));
        QCOMPARE(logos.size(), 2);
        QCOMPARE(banners.size(), 1);
        QCOMPARE(jpegSize(textOf(StoreBackend::body(logos.last())["logo"])), QSize(512, 512));
        QCOMPARE(jpegSize(textOf(StoreBackend::body(banners.last())["banner"])), QSize(1200, 400));
        QVERIFY(!page->form().newLogo && !page->form().newBanner);
        // The stored pictures show, without being fetched back.
        QVERIFY(page->logoPicture()->hasPicture() && page->bannerPicture()->hasPicture());
        QVERIFY(m_backend->requestsTo(QStringLiteral("/pictures/")).isEmpty());
    }

    // An unread profile opens an empty form that says so; a save then creates the store.
    void unreadProfile()
    {
        m_backend->readStatus = 500;
        StoreProfilePage* page = openPage();
        QVERIFY(page->initError());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("initErrorBanner"))->isHidden());
        QCOMPARE(page->field(Text::StoreName)->text(), QString());
        fillRequired(page, QStringLiteral("Facas Ávila"));
        save(page);
        QTRY_COMPARE(m_backend->requestsTo(QStringLiteral("/store-profile"), "POST").size(), 1);
    }

private:
    StoreProfilePage* openPage()
    {
        m_app->navigator()->open(QStringLiteral("/storeProfile"), m_args);
        auto* page = qobject_cast<StoreProfilePage*>(m_app->navigator()->top());
        if (!page)
            return nullptr;
        for (int i = 0; i < 500 && page->isLoading(); ++i)
            QTest::qWait(10);
        return page;
    }

    void fillRequired(StoreProfilePage* page, const QString& name)
    {
        typeKeys(page->field(Text::StoreName)->lineEdit(), name);
        page->activeSwitch()->click();
        choose(page->stateChoice()->comboBox(), QStringLiteral("Distrito Federal"));
        QTRY_VERIFY(!page->isCityLoading());
        typeKeys(page->field(Text::City)->lineEdit(), QStringLiteral("Brasília"));
        typeKeys(page->field(Text::Whatsapp)->lineEdit(), QStringLiteral("61912345678"));
        typeKeys(page->field(Text::Instagram)->lineEdit(), QStringLiteral("facas.avila"));
    }

    void save(StoreProfilePage* page) { page->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click(); }

    std::unique_ptr<StoreBackend> m_backend = std::make_unique<StoreBackend>();
    FakeSession m_session;
    QTemporaryDir m_pictures;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::shared_ptr<ScriptedFilePicker> m_picker;
    std::shared_ptr<RecordingShareSheet> m_share;
    std::unique_ptr<MyApp> m_app;
    ScreenArgumentsPtr m_args;
};

QTEST_MAIN(TestStoreProfilePage)
#include "test_store_profile_page.moc"
