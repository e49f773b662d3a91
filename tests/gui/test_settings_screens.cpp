// The home screen's settings button, the settings menu and the account settings
// screen: the lines shown for each kind of account, the sheets' validation, the
// current password kept between sheets, link failures, a confirmed password change,
// unlinking with a wrong password, deletion and signing out.

#include "backup_fixture.h"
#include "coro_test.h"
#include "fake_documents.h"
#include "settings_fixture.h"
#include "sign_in_test_support.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "platform/apple_sign_in.h"
#include "services/auth/authentication.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"
#include "services/database/local_database.h"
#include "views/settings/restore_dialogs.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace signin_test;

class TestSettingsScreens : public QObject, public SettingsFixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startServer();
        QCOMPARE(DeploymentSettings::current().siteUrl, QStringLiteral("https://vorak.example.com"));
    }
    void init() { resetCase(); }
    void cleanup() { endCase(); }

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
        QCOMPARE(titles, QStringList({"Configurações de acesso", "Minha Loja", "Idioma", "Restaurar backup",
                                      "Política de Privacidade", "Site", "Sair do aplicativo"}));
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

    // --- backup restore ---

    // A backup's counts are asked about first; the server of this fixture
    // refuses every record, so the report says 0 and only its button closes it.
    void restoreAsksThenReports()
    {
        QTemporaryDir dir;
        auto picker = useLocalDatabaseIn(dir);
        BackupFile backup(dir.filePath("backup.db"));
        fillBackup(backup, 2, 1, 1);
        picker->answers = {{backup.path()}};

        SettingsPage* page = openSettings();
        page->findChild<SettingsTile*>("restoreBackupEntry")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ModalLayer::openOver(page).size(), 1, 10000);
        auto* ask = ModalLayer::openOver(page).first()->findChild<ShowModalDialog*>("restoreConfirmSheet");
        QVERIFY(ask);
        QVERIFY(ask->messageLabel()->text().startsWith("Clientes: 2\nFornecedores: 1\nFacas: 1\n"));
        // A second click while a restore runs starts nothing.
        page->findChild<SettingsTile*>("restoreBackupEntry")->click();
        QCOMPARE(picker->calls, 1);
        ask->confirmButton()->click();

        QTRY_VERIFY_WITH_TIMEOUT(m_f.app->findChild<QWidget*>("restoreReport"), 20000);
        auto* report = m_f.app->findChild<QWidget*>("restoreReport");
        QCOMPARE(report->findChild<QLabel*>("restoreMessageTitle")->text(),
                 QStringLiteral("Backup restaurado com sucesso"));
        QCOMPARE(report->findChild<QLabel*>("restoreMessageText")->text(),
                 QStringLiteral("Cliente 0.\nFornecedor 0.\nFaca 0."));
        ModalLayer* modal = ModalLayer::of(report);
        QVERIFY(!modal->isDismissible());
        report->findChild<QPushButton*>("restoreMessageOk")->click();
        QTRY_VERIFY(ModalLayer::openOver(page).isEmpty());
        QVERIFY(QFile::exists(LocalDatabase::databasePath()));
        (void)runTask(LocalDatabase::close());
    }

    void progressDialogCountsAndCancels()
    {
        bool cancelled = false;
        auto dialogs = std::make_shared<RestoreDialogs>(m_f.app.get());
        dialogs->openProgress(RestoreView::Phase::Knifes, 12, [&] { cancelled = true; });
        auto* progress = m_f.app->findChild<RestoreProgressDialog*>("restoreProgressDialog");
        QVERIFY(progress);
        QCOMPARE(progress->countText(), QStringLiteral("0 / 12"));
        dialogs->setProgress(5);
        QCOMPARE(progress->countText(), QStringLiteral("5 / 12"));
        progress->cancelButton()->click();
        QVERIFY(cancelled);
        QVERIFY(!progress->cancelButton()->isEnabled());
        dialogs->closeProgress();
        QTRY_VERIFY(!m_f.app->findChild<RestoreProgressDialog*>("restoreProgressDialog"));
    }

    void refusedBackupIsSaid()
    {
        QTemporaryDir dir;
        auto picker = useLocalDatabaseIn(dir);
        QFile raw(dir.filePath("notes.db"));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(QByteArray(2048, 'n'));
        raw.close();
        picker->answers = {{raw.fileName()}};

        SettingsPage* page = openSettings();
        page->findChild<SettingsTile*>("restoreBackupEntry")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_f.app->findChild<QWidget*>("restoreFailure"), 10000);
        auto* failure = m_f.app->findChild<QWidget*>("restoreFailure");
        QCOMPARE(failure->findChild<QLabel*>("restoreMessageText")->text(), i18n("backupNotADatabase"));
        QVERIFY(!QFile::exists(LocalDatabase::databasePath()));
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

private:
    // The local database in `dir`, and a file dialog that answers as scripted.
    std::shared_ptr<ScriptedFilePicker> useLocalDatabaseIn(const QTemporaryDir& dir)
    {
        auto sqlite = std::make_shared<FolderSqlite>();
        sqlite->folder = dir.filePath("databases");
        auto picker = std::make_shared<ScriptedFilePicker>();
        m_f.env->registry.provide<SqliteAccess>(sqlite);
        m_f.env->registry.provide<FilePicker>(picker);
        return picker;
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "test_settings_screens.moc"
