// "Minha Loja" end to end: the screen against a real vorak-server, signed in
// to the sign-in emulator with a fresh account. The store is set up through
// the screen (logo, banner, state and city from the server's own city list),
// switched on, a knife is published in it, and the store's public link serves
// the store page and the knife page. Needs FIREBASE_AUTH_EMULATOR_HOST.

#include "coro_test.h"
#include "emulator_account.h"
#include "fake_documents.h"
#include "gui_test_app.h"
#include "memory_credential_store.h"
#include "server_process.h"

#include "helpers/public_links.h"
#include "main/my_app.h"
#include "models/auth_users.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "platform/credential_store.h"
#include "router/navigator.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth_user_service.h"
#include "services/knife_service.h"
#include "services/store_profile_service.h"
#include "utils/deployment_settings.h"
#include "views/contacts/round_picture.h"
#include "views/knifes/knife_widgets.h"
#include "views/store/store_profile_page.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/progress_overlay.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using Text = StoreProfileForm::Text;

class StoreScreenEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const auto missing = emulatorMissing())
            QSKIP(*missing);
        QVERIFY(m_data.isValid() && m_pictures.isValid());
        QVERIFY(m_server.start(m_data.path()));
        // Read once, at first use: the backend, and the cities from the same server.
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        qputenv("VORAK_IBGE_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());

        m_env = std::make_unique<GuiTestEnvironment>();
        m_env->registry.provide<Paths>(m_paths);
        m_env->registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
        m_env->registry.provide<FilePicker>(m_picker);
        m_auth = signUpFreshAccount(QStringLiteral("store"));
        QVERIFY(m_auth);
        const auto envelope = await(AuthUserService::get());
        QVERIFY(envelope && envelope->authUser);
        m_user = *envelope->authUser;

        for (const auto& [name, size] : {std::pair{"logo.png", QSize(800, 800)}, {"banner.png", QSize(2400, 800)}}) {
            QFile file(m_pictures.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pictureBytes(Qt::darkMagenta, size));
        }
    }

    void cleanupTestCase()
    {
        m_app.reset();
        if (m_auth && m_auth->currentUser())
            (void)runTask(m_auth->deleteAccount());
        SignInSession::setCurrent(nullptr);
        m_env.reset();
    }

    void setUpTheStoreAndSeeItServed()
    {
        m_app = std::make_unique<MyApp>();
        m_app->resize(800, 900);
        m_app->show();
        auto args = std::make_shared<ScreenArguments>();
        args->authUser = m_user;
        m_app->navigator()->replaceAll(QStringLiteral("/home"), args);
        m_app->navigator()->open(QStringLiteral("/storeProfile"), args);
        auto* page = qobject_cast<StoreProfilePage*>(m_app->navigator()->top());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QVERIFY(!page->initError());
        QVERIFY(!page->form().loaded());

        const QString storeName = QStringLiteral("Cutelaria Ponta Fina");
        QLineEdit* name = page->field(Text::StoreName)->lineEdit();
        name->setFocus();
        QTest::keyClicks(name, storeName);
        QCOMPARE(page->field(Text::Slug)->text(), QStringLiteral("cutelaria-ponta-fina"));
        page->activeSwitch()->click();
        m_picker->answers = {{m_pictures.filePath(QStringLiteral("logo.png"))},
                             {m_pictures.filePath(QStringLiteral("banner.png"))}};
        page->logoPicture()->click();
        QTRY_VERIFY(page->form().newLogo);
        page->bannerPicture()->click();
        QTRY_VERIFY(page->form().newBanner);

        QComboBox* states = page->stateChoice()->comboBox();
        const int saoPaulo = states->findText(QStringLiteral("São Paulo"));
        states->setCurrentIndex(saoPaulo);
        emit states->activated(saoPaulo);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isCityLoading(), 15000);
        QCOMPARE(page->form().cities().size(), 645);
        QLineEdit* city = page->field(Text::City)->lineEdit();
        city->setFocus();
        QTest::keyClicks(city, QStringLiteral("campinas"));
        const QStringList offered = qobject_cast<QStringListModel*>(page->cityCompleter()->model())->stringList();
        QVERIFY2(offered.contains(QStringLiteral("Campinas")), qPrintable(offered.join(QLatin1Char(','))));
        emit page->cityCompleter()->activated(QStringLiteral("Campinas"));

        page->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(ProgressOverlay::text(), QStringLiteral("Loja salva com sucesso"), 30000);
        QVERIFY(!page->form().newLogo && !page->form().newBanner);

        const auto stored = await(StoreProfileService::getStoreProfile());
        QVERIFY(stored && stored->isActive);
        QCOMPARE(stored->slug, std::optional<QString>(QStringLiteral("cutelaria-ponta-fina")));
        QCOMPARE(stored->state, std::optional<QString>(QStringLiteral("SP")));
        QCOMPARE(stored->city, std::optional<QString>(QStringLiteral("Campinas")));
        QVERIFY(stored->logo && stored->banner);
        QCOMPARE(httpCall("GET", *stored->logo).status, 200);
        QCOMPARE(httpCall("GET", *stored->banner).status, 200);

        // A knife published in the store.
        auto knife = std::make_shared<Knife>();
        knife->authUser = m_user;
        knife->model = QStringLiteral("Bowie Sertaneja");
        knife->knifeCode = QStringLiteral("BW-07");
        knife->status = QStringLiteral("inStock");
        knife->sellingPrice = 2400.0;
        QVERIFY(await(KnifeService::post(knife)));
        auto published = await(KnifeService::getKnifes(m_user)).first();
        published->isPublic = true;
        published->publicTitle = QStringLiteral("Bowie para o sertão");
        QVERIFY(await(KnifeService::publish(published)));

        // "Ver loja" opens the link the store page is served at.
        page->findChild<QPushButton*>(QStringLiteral("openStoreButton"))->click();
        QTRY_COMPARE(m_env->urls->launched.size(), 1);
        const QString storeLink = m_env->urls->launched.first().toString();
        QCOMPARE(storeLink, m_server.baseUrl() + QStringLiteral("/catalog/loja/cutelaria-ponta-fina"));
        const HttpAnswer storePage = httpCall("GET", storeLink);
        QCOMPARE(storePage.status, 200);
        QVERIFY(QString::fromUtf8(storePage.body).contains(storeName));
        QVERIFY(QString::fromUtf8(storePage.body).contains(QStringLiteral("Bowie para o sertão")));
        const auto knifeLink =
            PublicLinks::knifeUrl(m_server.baseUrl() + QStringLiteral("/catalog"), stored.get(), *published);
        QVERIFY(knifeLink);
        const HttpAnswer knifePage = httpCall("GET", *knifeLink);
        QCOMPARE(knifePage.status, 200);
        QVERIFY(QString::fromUtf8(knifePage.body).contains(QStringLiteral("Bowie para o sertão")));
        QVERIFY(QString::fromUtf8(knifePage.body).contains(storeName));
    }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_pictures;
    ServerProcess m_server;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::shared_ptr<TempPaths> m_paths = std::make_shared<TempPaths>();
    std::shared_ptr<ScriptedFilePicker> m_picker = std::make_shared<ScriptedFilePicker>();
    std::unique_ptr<FirebaseAuthClient> m_auth;
    std::shared_ptr<AuthUsers> m_user;
    std::unique_ptr<MyApp> m_app;
};

QTEST_MAIN(StoreScreenEndToEndTest)
#include "test_store_screen_e2e.moc"
