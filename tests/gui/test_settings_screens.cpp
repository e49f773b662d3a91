// The home screen's settings button, the settings menu and the account settings
// screen: the lines shown for each kind of account, the sheets' validation, the
// current password kept between sheets, link failures, a confirmed password change,
// unlinking with a wrong password, deletion and signing out.

#include "coro_test.h"
#include "sign_in_test_support.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "platform/apple_sign_in.h"
#include "services/auth/authentication.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"
#include "views/settings/settings_page.h"
#include "views/settings/settings_profile_page.h"
#include "views/settings/settings_tile.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"
#include "widgets/overlay_toast.h"
#include "widgets/progress_overlay.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/snackbar.h"
#include "widgets/text_custom.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace signin_test;

namespace {

class FakeApple : public AppleSignIn
{
public:
    bool available = true;
    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<AppleCredential>> signIn(QStringList, QString) override { co_return std::nullopt; }
};

// The sign-in service's account lookup for a list of methods.
QByteArray lookupAnswer(const QStringList& providers)
{
    QStringList entries;
    for (const QString& provider : providers) {
        const QString email = provider == QLatin1String("google.com") ? QStringLiteral("ana@gmail.com")
                              : provider == QLatin1String("apple.com")
                                  ? QStringLiteral("relay@privaterelay.appleid.com")
                                  : QStringLiteral("ana@example.com");
        entries << QStringLiteral("{\"providerId\":\"%1\",\"email\":\"%2\"}").arg(provider, email);
    }
    return QStringLiteral("{\"users\":[{\"localId\":\"u1\",\"email\":\"ana@example.com\",\"providerUserInfo\":[%1]}]}")
        .arg(entries.join(u','))
        .toUtf8();
}

// The button of a line as shown (lines just replaced wait hidden for their deletion).
QPushButton* lineButton(QWidget* page, const QString& line)
{
    for (QPushButton* button : page->findChildren<QPushButton*>(line + QStringLiteral("Button"))) {
        if (button->isVisibleTo(page))
            return button;
    }
    return nullptr;
}

} // namespace

class TestSettingsScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_f.server.baseUrl().toUtf8());
        qputenv("VORAK_SITE_URL", "https://vorak.example.com");
        QCOMPARE(DeploymentSettings::current().siteUrl, QStringLiteral("https://vorak.example.com"));
    }
    void init()
    {
        m_providers = {QStringLiteral("password")};
        m_f.setUp([this](const RecordedRequest& r) { return answer(r); });
        m_apple = std::make_shared<FakeApple>();
        m_f.env->registry.provide<AppleSignIn>(m_apple);
        QVERIFY(runTask(m_f.client->signInWithEmailAndPassword("ana@example.com", "Secret#123"))->value);
        QVERIFY(m_f.showApp());
        m_f.app->navigator()->replaceAll(QStringLiteral("/home"), std::make_shared<ScreenArguments>());
    }
    void cleanup() { m_f.tearDown(); }

    // --- settings menu ---

    void entriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("url");
        QTest::newRow("access settings") << "accessSettingsEntry"
                                         << QStringList({"/home", "/settings", "/settingsProfile"}) << "";
        QTest::newRow("my store") << "storeEntry" << QStringList({"/home", "/settings", "/storeProfile"}) << "";
        QTest::newRow("privacy policy") << "privacyPolicyEntry" << QStringList({"/home", "/settings"})
                                        << "https://vorak.example.com/privacy-policy/";
        QTest::newRow("web site") << "siteEntry" << QStringList({"/home", "/settings"}) << "https://vorak.example.com";
    }
    void entriesOpenTheirScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, history);
        QFETCH(QString, url);
        SettingsPage* page = openSettings();
        page->findChild<SettingsTile*>(entry)->click();
        QTRY_COMPARE(m_f.app->navigator()->history(), history);
        if (!url.isEmpty())
            QTRY_COMPARE(m_f.env->urls->launched, QList<QUrl>{QUrl(url)});
        if (history.size() == 3) // the screen's own arguments travel on; the table drops them
            QCOMPARE(m_f.app->navigator()->top()->screenArguments(), nullptr);
    }

    void entriesInOrder()
    {
        SettingsPage* page = openSettings();
        QStringList titles;
        for (SettingsTile* tile : page->findChildren<SettingsTile*>())
            titles << tile->text();
        QCOMPARE(titles, QStringList({"Configurações de acesso", "Minha Loja", "Idioma", "Política de Privacidade",
                                      "Site", "Sair do aplicativo"}));
    }

    void anAddressThatCannotBeOpenedShowsNothing()
    {
        m_f.env->urls->answer = false;
        SettingsPage* page = openSettings();
        QTest::ignoreMessage(QtWarningMsg, "Could not launch https://vorak.example.com");
        page->findChild<SettingsTile*>("siteEntry")->click();
        QTRY_COMPARE(m_f.env->urls->launched.size(), 1);
        QVERIFY(ModalLayer::openOver(page).isEmpty());
        QCOMPARE(m_f.app->navigator()->history(), QStringList({"/home", "/settings"}));
    }

    void languageEntryRebuildsTheScreen()
    {
        SettingsPage* page = openSettings();
        page->findChild<SettingsTile*>("languageEntry")->click();
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer::openOver(page).first()->findChild<QPushButton*>("englishAction")->click();
        QTRY_COMPARE(page->findChild<SettingsTile*>("logOutEntry")->text(), QStringLiteral("Sign out"));
        QCOMPARE(page->findChild<SettingsTile*>("accessSettingsEntry")->text(), QStringLiteral("Access settings"));
        QCOMPARE(page->findChild<SettingsTile*>("storeEntry")->text(), QStringLiteral("Minha Loja"));
    }

    void signingOutAsksFirst()
    {
        SettingsPage* page = openSettings();
        page->findChild<SettingsTile*>("logOutEntry")->click();
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        auto* dialog = ModalLayer::openOver(page).first()->findChild<ShowModalDialog*>();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Tem certeza de que deseja sair?"));
        dialog->cancelButton()->click();
        QTRY_VERIFY(ModalLayer::openOver(page).isEmpty());
        QVERIFY(m_f.client->currentUser());

        page->findChild<SettingsTile*>("logOutEntry")->click();
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer::openOver(page).first()->findChild<ShowModalDialog*>()->confirmButton()->click();
        QTRY_COMPARE(m_f.app->navigator()->history(), QStringList{"/"});
        QVERIFY(!m_f.client->currentUser());
        QCOMPARE(m_f.google->disconnects, 1);
    }

    void homeSettingsButtonFollowsTheLanguage()
    {
        auto* button = m_f.app->navigator()->top()->findChild<QToolButton*>("settingsButton");
        QCOMPARE(button->accessibleName(), QStringLiteral("Configurações"));
        Localization::instance().setLocale(QStringLiteral("en_US"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Settings"));
        QCOMPARE(button->toolTip(), QStringLiteral("Settings"));
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
        QCOMPARE(button->toolTip(), QStringLiteral("Configurações"));
    }

    // --- account settings ---

    void linesPerAccountKind_data()
    {
        QTest::addColumn<QStringList>("providers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("passwordButton");
        QTest::addColumn<QString>("google"); // button text, "+" enabled / "-" disabled
        QTest::addColumn<QString>("apple");
        QTest::newRow("e-mail only") << QStringList{"password"}
                                     << QStringList(
                                            {"emailLine", "passwordLine", "googleLine", "appleLine", "deleteLine"})
                                     << "Alterar senha"
                                     << "+Vincular"
                                     << "+Vincular";
        QTest::newRow("Google only") << QStringList{"google.com"}
                                     << QStringList({"passwordLine", "googleLine", "appleLine", "deleteLine"})
                                     << "Adicionar"
                                     << "-Desvincular"
                                     << "+Vincular";
        QTest::newRow("e-mail and Google")
            << QStringList({"password", "google.com"})
            << QStringList({"emailLine", "passwordLine", "unlinkPasswordLine", "googleLine", "appleLine", "deleteLine"})
            << "Alterar senha"
            << "+Desvincular"
            << "+Vincular";
        QTest::newRow("e-mail and Apple")
            << QStringList({"password", "apple.com"})
            << QStringList({"emailLine", "passwordLine", "unlinkPasswordLine", "googleLine", "appleLine", "deleteLine"})
            << "Alterar senha"
            << "+Vincular"
            << "-Desvincular";
        QTest::newRow("all three") << QStringList({"password", "google.com", "apple.com"})
                                   << QStringList({"emailLine", "passwordLine", "unlinkPasswordLine", "googleLine",
                                                   "appleLine", "deleteLine"})
                                   << "Alterar senha"
                                   << "+Desvincular"
                                   << "+Desvincular";
    }
    void linesPerAccountKind()
    {
        QFETCH(QStringList, providers);
        QFETCH(QStringList, lines);
        QFETCH(QString, passwordButton);
        QFETCH(QString, google);
        QFETCH(QString, apple);
        m_providers = providers;
        SettingsProfilePage* page = openProfile();
        QStringList shown;
        for (QWidget* line :
             page->findChild<QWidget*>("accountLines")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (line->objectName().endsWith(QLatin1String("Line")))
                shown << line->objectName();
        }
        QCOMPARE(shown, lines);
        QCOMPARE(lineButton(page, "passwordLine")->text(), passwordButton);
        const auto describe = [page](const QString& line) {
            QPushButton* button = lineButton(page, line);
            return QString(button->isEnabled() ? u'+' : u'-') + button->text();
        };
        QCOMPARE(describe("googleLine"), google);
        QCOMPARE(describe("appleLine"), apple);
        QCOMPARE(page->findChild<QLabel*>("accountEmailCard")->text(), QStringLiteral("ana@example.com"));
    }

    void appleLinkWaitsForTheSystem()
    {
        m_apple->available = false;
        SettingsProfilePage* page = openProfile();
        QVERIFY(!lineButton(page, "appleLine")->isEnabled());
        QCOMPARE(lineButton(page, "appleLine")->toolTip(),
                 QStringLiteral("Entrar com a Apple não está disponível neste sistema"));
    }

    void linkingWaitsForTheBrowserInSight()
    {
        m_f.google->delay = std::chrono::milliseconds(400);
        SettingsProfilePage* page = openProfile();
        lineButton(page, "googleLine")->click();
        // While the browser is open the line says so and a second press is not possible.
        QTRY_VERIFY(page->findChild<QWidget*>("linkingSpinner"));
        QWidget* line = page->findChild<QWidget*>("linkingSpinner")->parentWidget();
        QCOMPARE(line->objectName(), QStringLiteral("googleLine"));
        QCOMPARE(line->findChild<QLabel*>("lineSubtitle")->text(),
                 QStringLiteral("Continue no navegador para vincular a conta"));
        QVERIFY(!lineButton(page, "googleLine")->isEnabled());
        QVERIFY(!lineButton(page, "appleLine")->isEnabled());
        // Closed without an account: the line is as before.
        QTRY_VERIFY(!page->findChild<QWidget*>("linkingSpinner"));
        QTRY_VERIFY(lineButton(page, "googleLine") && lineButton(page, "googleLine")->isEnabled());
        QCOMPARE(m_f.google->signIns, 1);
    }

    void failedGoogleSignInIsToldPlainly()
    {
        m_f.google->error = PlatformError(QStringLiteral("sign_in_failed"),
                                          QStringLiteral("Could not reach Google to finish the sign-in"),
                                          QStringLiteral("Host oauth2.googleapis.com not found"));
        SettingsProfilePage* page = openProfile();
        lineButton(page, "googleLine")->click();
        QTRY_COMPARE(Snackbar::currentText(page),
                     QStringLiteral("Não foi possível vincular a conta. Tente novamente."));
        QTRY_VERIFY(lineButton(page, "googleLine") && lineButton(page, "googleLine")->isEnabled());
    }

    void shortCurrentPasswordIsRefused()
    {
        SettingsProfilePage* page = openProfile();
        lineButton(page, "passwordLine")->click();
        ModalLayer* sheet = openSheet(page);
        typeInto(field(sheet, "currentPasswordField"), "Secret1");
        typeInto(field(sheet, "passwordField"), "Abcdefg1!");
        // The rules follow the typing before the confirmation matches.
        const QList<TextCustom*> rules = sheet->findChildren<TextCustom*>();
        QCOMPARE(rules.size(), 4);
        for (TextCustom* rule : rules)
            QVERIFY(rule->isValid() && rule->isCheckVisible());
        typeInto(field(sheet, "confirmPasswordField"), "Abcdefg1!");
        const int before = m_f.server.requests.size();
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QCOMPARE(ModalLayer::openOver(page).size(), 1);
        QCOMPARE(field(sheet, "currentPasswordField")->errorText(), QStringLiteral("Senha inválida"));
        QVERIFY(!field(sheet, "passwordField")->hasError());
        QCOMPARE(m_f.server.requests.size(), before);
    }

    void newPasswordStopsAtTwentyCharacters()
    {
        m_providers = {QStringLiteral("google.com")};
        SettingsProfilePage* page = openProfile();
        lineButton(page, "passwordLine")->click();
        ModalLayer* sheet = openSheet(page);
        QCOMPARE(sheet->content()->objectName(), QStringLiteral("addEmailPasswordSheet"));
        typeInto(field(sheet, "passwordField"), "Abcdefghij1234567890Z");
        QCOMPARE(field(sheet, "passwordField")->text(), QStringLiteral("Abcdefghij1234567890"));
        typeInto(field(sheet, "emailField"), "ana@");
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QCOMPARE(field(sheet, "emailField")->errorText(), QStringLiteral("Adicione um E-mail válido"));
        QCOMPARE(field(sheet, "confirmPasswordField")->errorText(), QStringLiteral("Senha inválida"));
        // One eye shows every password of the sheet.
        QVERIFY(field(sheet, "passwordField")->obscureText());
        field(sheet, "confirmPasswordField")->obscureButton()->click();
        QVERIFY(!field(sheet, "passwordField")->obscureText());
    }

    void currentPasswordIsKeptUntilTheEmailChange()
    {
        m_providers = {QStringLiteral("password"), QStringLiteral("google.com")};
        SettingsProfilePage* page = openProfile();
        lineButton(page, "passwordLine")->click();
        ModalLayer* sheet = openSheet(page);
        typeInto(field(sheet, "currentPasswordField"), "Typed#123");
        typeInto(field(sheet, "passwordField"), "Other#123");
        sheet->findChild<QPushButton*>("cancelButton")->click();
        QTRY_VERIFY(ModalLayer::openOver(page).isEmpty());

        lineButton(page, "unlinkPasswordLine")->click();
        sheet = openSheet(page);
        QCOMPARE(field(sheet, "currentPasswordField")->text(), QStringLiteral("Typed#123"));
        sheet->close({});
        lineButton(page, "passwordLine")->click();
        sheet = openSheet(page);
        QCOMPARE(field(sheet, "currentPasswordField")->text(), QStringLiteral("Typed#123"));
        QVERIFY(field(sheet, "passwordField")->text().isEmpty());
        sheet->close({});

        lineButton(page, "emailLine")->click();
        sheet = openSheet(page);
        QVERIFY(field(sheet, "currentPasswordField")->text().isEmpty());
        sheet->close({});
        lineButton(page, "unlinkPasswordLine")->click();
        sheet = openSheet(page);
        QVERIFY(field(sheet, "currentPasswordField")->text().isEmpty());
    }

    void emailChangeAsksForTheNewAddress()
    {
        SettingsProfilePage* page = openProfile();
        lineButton(page, "emailLine")->click();
        ModalLayer* sheet = openSheet(page);
        typeInto(field(sheet, "newEmailField"), "nova@");
        typeInto(field(sheet, "currentPasswordField"), "Secret#123");
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QCOMPARE(field(sheet, "newEmailField")->errorText(), QStringLiteral("Informe um e-mail válido"));
        typeInto(field(sheet, "newEmailField"), "nova@example.com");
        const int lookups = m_f.countRequests("accounts:lookup");
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QTRY_COMPARE(ProgressOverlay::text(),
                     QStringLiteral("Um e-mail de confirmação foi enviado para nova@example.com"));
        QVERIFY(m_f.lastRequest("accounts:sendOobCode").body.contains("\"newEmail\":\"nova@example.com\""));
        QTRY_COMPARE(m_f.countRequests("accounts:lookup"), lookups + 1);
    }

    void deletingTheAccountAsksFirst()
    {
        SettingsProfilePage* page = openProfile();
        lineButton(page, "deleteLine")->click();
        ModalLayer* sheet = openSheet(page);
        auto* dialog = sheet->findChild<ShowModalDialog*>();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Excluir conta"));
        dialog->cancelButton()->click();
        QTRY_VERIFY(ModalLayer::openOver(page).isEmpty());
        QCOMPARE(m_f.countRequests("accounts:delete"), 0);

        lineButton(page, "deleteLine")->click();
        openSheet(page)->findChild<ShowModalDialog*>()->confirmButton()->click();
        QTRY_COMPARE(m_f.app->navigator()->history(), QStringList{"/"});
        QCOMPARE(m_f.countRequests("accounts:delete"), 1);
        QVERIFY(!m_f.client->currentUser());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    void googleLinkAndAWrongPasswordOnUnlink()
    {
        if (!emulatorAvailable())
            QSKIP("needs the sign-in emulator (scripts/test starts it)");
        m_f.useEmulator();
        const QString email = uniqueEmail(QStringLiteral("unlink"));
        QVERIFY(runTask(m_f.emulator->createUserWithEmailAndPassword(email, "Secret#123"))->value);
        SettingsProfilePage* page = openProfile();
        QCOMPARE(page->methods().size(), 1);
        QVERIFY(!lineButton(page, "unlinkPasswordLine"));

        // Linking Google reads the account again: two methods, the e-mail can go.
        const QString gmail = uniqueEmail(QStringLiteral("unlink.google"));
        m_f.google->account = fakeGoogleAccount(gmail);
        lineButton(page, "googleLine")->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->methods().size(), 2, kEmulatorWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(lineButton(page, "unlinkPasswordLine"), kEmulatorWaitMs);
        QCOMPARE(lineButton(page, "googleLine")->text(), QStringLiteral("Desvincular"));
        QVERIFY(lineButton(page, "googleLine")->isEnabled());

        lineButton(page, "unlinkPasswordLine")->click();
        ModalLayer* sheet = openSheet(page);
        typeInto(field(sheet, "currentPasswordField"), "Wrong#1234");
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ProgressOverlay::text(), QStringLiteral("Erro na senha"), kEmulatorWaitMs);
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Toast);
        QTest::qWait(200);
        QCOMPARE(page->methods().size(), 2);
        QVERIFY(lineButton(page, "unlinkPasswordLine"));

        // The right password unlinks it; only Google is left, whose unlink is then disabled.
        lineButton(page, "unlinkPasswordLine")->click();
        sheet = openSheet(page);
        QCOMPARE(field(sheet, "currentPasswordField")->text(), QStringLiteral("Wrong#1234"));
        typeInto(field(sheet, "currentPasswordField"), "Secret#123");
        pressEnter(field(sheet, "currentPasswordField"));
        QTRY_COMPARE_WITH_TIMEOUT(page->methods().size(), 1, kEmulatorWaitMs);
        QCOMPARE(page->methods().first().providerId, QStringLiteral("google.com"));
        QTRY_COMPARE_WITH_TIMEOUT(lineButton(page, "passwordLine")->text(), QStringLiteral("Adicionar"),
                                  kEmulatorWaitMs);
        QVERIFY(!lineButton(page, "googleLine")->isEnabled());
        runTask(m_f.emulator->deleteAccount());
    }

    void passwordChangeConfirmsItself()
    {
        if (!emulatorAvailable())
            QSKIP("needs the sign-in emulator (scripts/test starts it)");
        m_f.useEmulator();
        const QString email = uniqueEmail(QStringLiteral("change"));
        QVERIFY(runTask(m_f.emulator->createUserWithEmailAndPassword(email, "Secret#123"))->value);
        SettingsProfilePage* page = openProfile();
        lineButton(page, "passwordLine")->click();
        ModalLayer* sheet = openSheet(page);
        typeInto(field(sheet, "currentPasswordField"), "Secret#123");
        typeInto(field(sheet, "passwordField"), "Other#4567");
        typeInto(field(sheet, "confirmPasswordField"), "Other#4567");
        sheet->findChild<QPushButton*>("confirmButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ProgressOverlay::text(), QStringLiteral("Senha alterada com sucesso"),
                                  kEmulatorWaitMs);
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Toast);
        QVERIFY(runTask(m_f.emulator->signInWithEmailAndPassword(email, "Other#4567"))->value);
        runTask(m_f.emulator->deleteAccount());
    }

    // Pictures of the menu, the account screen and its sheets in both languages: VORAK_SHOTS_DIR=/some/dir.
    void screenshots()
    {
        const Shots shots;
        if (!shots.wanted())
            QSKIP("VORAK_SHOTS_DIR not set");
        const auto shoot = [&](const QString& name) { shots.take(m_f.app.get(), name); };
        const auto sheet = [&](SettingsProfilePage* page, const QString& line) {
            lineButton(page, line)->click();
            return openSheet(page);
        };
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2) + QLatin1Char('-');
            m_f.app->navigator()->replaceAll(QStringLiteral("/home"), std::make_shared<ScreenArguments>());
            SettingsPage* menu = openSettings();
            shoot(tag + QStringLiteral("settings"));
            menu->findChild<SettingsTile*>("logOutEntry")->click();
            QTRY_COMPARE(ModalLayer::openOver(menu).size(), 1);
            shoot(tag + QStringLiteral("settings-sign-out"));
            ModalLayer::openOver(menu).first()->close({});
            menu->findChild<SettingsTile*>("languageEntry")->click();
            QTRY_COMPARE(ModalLayer::openOver(menu).size(), 1);
            shoot(tag + QStringLiteral("settings-language"));
            ModalLayer::openOver(menu).first()->close({});
            m_f.app->resize(1280, 800);
            shoot(tag + QStringLiteral("settings-wide"));
            m_f.app->resize(700, 900);

            m_providers = {QStringLiteral("password"), QStringLiteral("google.com"), QStringLiteral("apple.com")};
            SettingsProfilePage* page = openProfile();
            shoot(tag + QStringLiteral("account-all"));
            ModalLayer* open = sheet(page, "emailLine");
            shoot(tag + QStringLiteral("account-change-email"));
            open->findChild<QPushButton*>("confirmButton")->click();
            shoot(tag + QStringLiteral("account-change-email-errors"));
            open->close({});
            open = sheet(page, "passwordLine");
            typeInto(field(open, "passwordField"), "Abcdef1");
            shoot(tag + QStringLiteral("account-change-password"));
            open->findChild<QPushButton*>("confirmButton")->click();
            shoot(tag + QStringLiteral("account-change-password-errors"));
            open->close({});
            open = sheet(page, "unlinkPasswordLine");
            shoot(tag + QStringLiteral("account-unlink-email"));
            open->close({});
            open = sheet(page, "deleteLine");
            shoot(tag + QStringLiteral("account-delete"));
            open->close({});
            m_f.app->navigator()->pop();

            m_providers = {QStringLiteral("google.com")};
            page = openProfile();
            shoot(tag + QStringLiteral("account-google-only"));
            open = sheet(page, "passwordLine");
            shoot(tag + QStringLiteral("account-add-email"));
            open->findChild<QPushButton*>("confirmButton")->click();
            shoot(tag + QStringLiteral("account-add-email-errors"));
            open->close({});
            m_f.app->navigator()->pop();

            m_providers = {QStringLiteral("password")};
            m_apple->available = false;
            m_f.google->delay = std::chrono::milliseconds(1500);
            page = openProfile();
            shoot(tag + QStringLiteral("account-email-only"));
            lineButton(page, "googleLine")->click();
            shoot(tag + QStringLiteral("account-linking-google"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QWidget*>("linkingSpinner"), 5000);
            m_f.google->delay = {};
            m_apple->available = true;
            m_f.app->resize(1280, 800);
            shoot(tag + QStringLiteral("account-email-only-wide"));
            m_f.app->resize(700, 900);
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

private:
    ScriptedResponse answer(const RecordedRequest& request)
    {
        if (request.path.contains(QLatin1String("accounts:signInWithPassword")))
            return {
                200,
                R"({"localId":"u1","email":"ana@example.com","idToken":"id-1","refreshToken":"r-1","expiresIn":"3600"})"};
        if (request.path.contains(QLatin1String("accounts:lookup")))
            return {200, lookupAnswer(m_providers)};
        if (request.path.contains(QLatin1String("accounts:sendOobCode")))
            return {200, R"({"email":"ana@example.com"})"};
        if (request.path.contains(QLatin1String("accounts:delete")))
            return {200, "{}"};
        return {404, "{}"};
    }

    SettingsPage* openSettings()
    {
        m_f.app->navigator()->open(QStringLiteral("/settings"), m_f.app->navigator()->top()->screenArguments());
        return qobject_cast<SettingsPage*>(m_f.app->navigator()->top());
    }

    SettingsProfilePage* openProfile()
    {
        m_f.app->navigator()->open(QStringLiteral("/settingsProfile"));
        auto* page = qobject_cast<SettingsProfilePage*>(m_f.app->navigator()->top());
        (void)QTest::qWaitFor([page] { return !page->isLoading(); }, kEmulatorWaitMs);
        return page;
    }

    static ModalLayer* openSheet(QWidget* page)
    {
        (void)QTest::qWaitFor([page] { return ModalLayer::openOver(page).size() == 1; }, 2000);
        const QList<ModalLayer*> open = ModalLayer::openOver(page);
        return open.isEmpty() ? nullptr : open.first();
    }

    static InputCustom* field(ModalLayer* sheet, const char* name)
    {
        return sheet->findChild<InputCustom*>(QString::fromLatin1(name));
    }

    SignInFixture m_f;
    std::shared_ptr<FakeApple> m_apple;
    QStringList m_providers;
};

QTEST_MAIN(TestSettingsScreens)
#include "test_settings_screens.moc"
