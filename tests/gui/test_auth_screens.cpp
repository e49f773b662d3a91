// The four sign-in screens: the continue button's rules, the Enter key, the
// e-mail check's outcomes (a failed lookup included), leaving a Google sign-in
// that waits for the browser, the tab chain, the password checklist and its
// limit, the reset screen, and the links of the start screen.

#include "coro_test.h"
#include "auth_screen_fixture.h"

#include "controllers/auth_email_register_controller.h"
#include "helpers/launch_url.h"
#include "helpers/localization.h"
#include "main/my_app.h"
#include "models/auth_users.h"
#include "services/auth/authentication.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"
#include "views/auth/auth_email_page.h"
#include "views/auth/auth_email_register_page.h"
#include "views/auth/auth_email_reset_page.h"
#include "views/auth/auth_page.h"
#include "views/auth/auth_scaffold.h"
#include "widgets/elevated_custom.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"
#include "widgets/text_custom.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace signin_test;

class TestAuthScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_f.server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_f.server.baseUrl());
    }
    void init()
    {
        m_f.setUpScreens();
        QVERIFY(m_f.showApp());
    }
    void cleanup() { m_f.tearDown(); }

    void continueButtonFollowsTheStep()
    {
        auto* page = m_f.openEmailPage();
        QVERIFY(!page->continueButton()->isVisible());
        typeInto(page->emailField(), "ana@example");
        QVERIFY(!page->continueButton()->isVisible());
        typeInto(page->emailField(), "ana@example.com");
        QVERIFY(page->continueButton()->isVisible());

        m_f.methods = {"password"};
        page->continueButton()->click();
        QTRY_VERIFY(page->isPasswordStepShown());
        QVERIFY(page->passwordField()->hasEditorFocus());
        // In the password step the button waits for 6 characters.
        QVERIFY(!page->continueButton()->isVisible());
        typeInto(page->passwordField(), "12345");
        QVERIFY(!page->continueButton()->isVisible());
        QTest::keyClicks(editOf(page->passwordField()), "6");
        QVERIFY(page->continueButton()->isVisible());

        // Enter in the address now only moves on to the password.
        const int checks = putRequests();
        page->emailField()->setFocus();
        pressEnter(page->emailField());
        QVERIFY(page->passwordField()->hasEditorFocus());
        QCOMPARE(putRequests(), checks);
    }

    void editingTheAddressHidesThePasswordStep()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"password"};
        typeInto(page->emailField(), "ana@example.com");
        pressEnter(page->emailField());
        QTRY_VERIFY(page->isPasswordStepShown());
        typeInto(page->passwordField(), "secret12");
        QVERIFY(page->continueButton()->isVisible());

        QTest::keyClick(editOf(page->emailField()), Qt::Key_Backspace);
        QVERIFY(!page->isPasswordStepShown());
        QVERIFY(!page->controller().hasPassword.value());
        // Enter now checks the address again instead of moving to the password.
        const int checks = putRequests();
        QTest::keyClicks(editOf(page->emailField()), "m");
        pressEnter(page->emailField());
        QTRY_COMPARE(putRequests(), checks + 1);
        QTRY_VERIFY(page->isPasswordStepShown());
    }

    void anInvalidAddressIsNotChecked()
    {
        auto* page = m_f.openEmailPage();
        typeInto(page->emailField(), "ana@@example.com");
        pressEnter(page->emailField());
        QCOMPARE(page->emailField()->errorText(), QStringLiteral("E-mail inválido"));
        QCOMPARE(putRequests(), 0);
    }

    void unknownAddressOpensRegistration()
    {
        auto* page = m_f.openEmailPage();
        typeInto(page->emailField(), "josé@exemplo.com.br");
        pressEnter(page->emailField());
        QTRY_COMPARE(m_f.app->navigator()->history(), QStringList({"/auth", "/auth_email", "/auth_register"}));
        QVERIFY(!page->controller().isLoading.value());
        const RecordedRequest check = m_f.lastRequest(QString(), "PUT");
        QCOMPARE(check.path, QStringLiteral("/users"));
        QVERIFY(check.body.contains("\"email\":\"josé@exemplo.com.br\""));
        auto* next = qobject_cast<AuthEmailRegisterPage*>(m_f.app->navigator()->top());
        QVERIFY(next && next->screenArguments() && next->screenArguments()->authUser);
        QCOMPARE(next->screenArguments()->authUser->email.value_or(QString()), QStringLiteral("josé@exemplo.com.br"));
    }

    // Only a real answer decides; a lookup that failed says so and leaves the e-mail step usable.
    void emailCheckOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("200, password") << 200 << QStringList{"password"} << false << "password step";
        QTest::newRow("200, Google only") << 200 << QStringList{"google.com"} << false << "dialog";
        QTest::newRow("200, no method") << 200 << QStringList{} << false << "register";
        QTest::newRow("500") << 500 << QStringList{} << false << "failed";
        QTest::newRow("429") << 429 << QStringList{} << false << "failed";
        QTest::newRow("connection closed unanswered") << 200 << QStringList{} << true << "failed";
    }
    void emailCheckOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QStringList, methods);
        QFETCH(bool, hangUp);
        QFETCH(QString, outcome);
        auto* page = m_f.openEmailPage();
        m_f.methodsStatus = status;
        m_f.methods = methods;
        m_f.methodsHangUp = hangUp;
        typeInto(page->emailField(), "ana@example.com");
        pressEnter(page->emailField());
        // Qt sends an idempotent request again, once, when its connection closed unanswered.
        QTRY_VERIFY(putRequests() >= 1);
        const QStringList stay{"/auth", "/auth_email"};
        if (outcome == QLatin1String("password step")) {
            QTRY_VERIFY(page->isPasswordStepShown());
        } else if (outcome == QLatin1String("dialog")) {
            QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        } else if (outcome == QLatin1String("register")) {
            QTRY_COMPARE(m_f.app->navigator()->history(), QStringList(stay) << "/auth_register");
        } else {
            QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Não foi possível verificar o e-mail agora. "
                                                                     "Confira sua conexão e tente novamente."));
            QCOMPARE(m_f.app->navigator()->history(), stay);
            QVERIFY(!page->isPasswordStepShown());
            QVERIFY(ModalLayer::openOver(page).isEmpty());
            QVERIFY(!page->controller().isLoading.value());
            QVERIFY(page->continueButton()->isVisible() && page->continueButton()->isInteractive());
            // Trying again once the server answers goes on as usual.
            m_f.methodsStatus = 200;
            m_f.methodsHangUp = false;
            m_f.methods = {"password"};
            page->continueButton()->click();
            QTRY_VERIFY(page->isPasswordStepShown());
        }
    }

    void googleOnlyAddressOffersGoogleOrAPassword()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"google.com"};
        typeInto(page->emailField(), "gina@example.com");
        page->continueButton()->click();
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer* dialog = ModalLayer::openOver(page).first();
        QVERIFY(!dialog->isDismissible());
        QCOMPARE(dialog->findChild<QLabel*>("existingAccountTitle")->text(), QStringLiteral("Conta já existente"));
        QVERIFY(page->controller().isLoading.value());
        // Neither Escape nor a tap beside it closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ModalLayer::openOver(page).size(), 1);

        dialog->findChild<QPushButton*>("createPasswordButton")->click();
        QTRY_COMPARE(Snackbar::currentText(page),
                     QStringLiteral("Enviamos as instruções para criar sua senha no e-mail:\ngina@example.com"));
        QVERIFY(ModalLayer::openOver(page).isEmpty());
        QVERIFY(!page->controller().isLoading.value());
        QVERIFY(page->continueButton()->isVisible() && page->continueButton()->isInteractive());
        // The server account first, then the e-mail that lets the user choose a password.
        QStringList calls;
        for (const RecordedRequest& r : std::as_const(m_f.server.requests)) {
            if (r.method == "POST")
                calls << (r.path == QLatin1String("/users")                      ? QString::fromUtf8(r.body)
                          : QString::fromUtf8(r.body).contains("PASSWORD_RESET") ? QStringLiteral("reset")
                                                                                 : r.path);
        }
        QCOMPARE(calls, QStringList({"{\"email\":\"gina@example.com\"}", "reset"}));
    }

    void googleOnlyAddressCanSignInWithGoogle()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"google.com"};
        typeInto(page->emailField(), "gina@example.com");
        pressEnter(page->emailField());
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer::openOver(page).first()->findChild<QPushButton*>("enterWithGoogleButton")->click();
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Login cancelado pelo usuário."));
        QCOMPARE(m_f.google->signIns, 1);
        QVERIFY(!page->controller().isLoading.value());
    }

    void googleFromTheDialogCanBeLeft()
    {
        m_f.google->untilCancelled = true;
        auto* page = m_f.openEmailPage();
        m_f.methods = {"google.com"};
        typeInto(page->emailField(), "gina@example.com");
        pressEnter(page->emailField());
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer::openOver(page).first()->findChild<QPushButton*>("enterWithGoogleButton")->click();
        QTRY_VERIFY(m_f.google->pending);
        // The screen says what it waits for and how to stop waiting.
        QVERIFY(page->browserWait()->isVisible());
        QCOMPARE(page->browserWait()->textLabel()->text(), QStringLiteral("Continue no navegador para entrar"));
        QCOMPARE(page->browserWait()->cancelButton()->text(), QStringLiteral("Cancelar"));
        QVERIFY(!page->continueButton()->isInteractive());
        QTest::keyClick(page->continueButton(), Qt::Key_Escape);
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Login cancelado pelo usuário."));
        QVERIFY(!m_f.google->pending);
        QVERIFY(!page->browserWait()->isVisible());
        QVERIFY(!page->controller().isLoading.value());
        QVERIFY(page->continueButton()->isInteractive());
    }

    void eyesStayOutOfTheTabChain()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"password"};
        typeInto(page->emailField(), "ana@example.com");
        pressEnter(page->emailField());
        QTRY_VERIFY(page->passwordField()->hasEditorFocus());
        typeInto(page->passwordField(), "secret12");
        QTest::keyClick(editOf(page->passwordField()), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->findChild<QPushButton*>("forgetPasswordLink"));

        auto* reg = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
        editOf(reg->passwordField())->setFocus();
        QTest::keyClick(editOf(reg->passwordField()), Qt::Key_Tab);
        QVERIFY(reg->confirmField()->hasEditorFocus());
        // Still there for the mouse, and named for assistive tools.
        for (InputCustom* field : {page->passwordField(), reg->passwordField(), reg->confirmField()}) {
            QCOMPARE(field->obscureButton()->focusPolicy(), Qt::NoFocus);
            QCOMPARE(field->obscureButton()->accessibleName(), QStringLiteral("Mostrar senha"));
        }
        reg->confirmField()->obscureButton()->click();
        QVERIFY(!reg->passwordField()->obscureText());
    }

    void enterInThePasswordFieldSignsIn()
    {
        if (!emulatorAvailable())
            QSKIP("needs the sign-in emulator (scripts/test starts it)");
        m_f.useEmulator();
        const QString email = uniqueEmail(QStringLiteral("enter"));
        QVERIFY(runTask(m_f.emulator->createUserWithEmailAndPassword(email, "Secret#123"))->value);
        runTask(m_f.emulator->signOut());

        auto* page = m_f.openEmailPage();
        m_f.methods = {"password"};
        typeInto(page->emailField(), email);
        pressEnter(page->emailField());
        QTRY_VERIFY_WITH_TIMEOUT(page->isPasswordStepShown(), kEmulatorWaitMs);
        // Enter tries even a password too short for the button.
        typeInto(page->passwordField(), "abc");
        QVERIFY(!page->continueButton()->isVisible());
        pressEnter(page->passwordField());
        QTRY_COMPARE_WITH_TIMEOUT(Snackbar::currentText(page), QStringLiteral("Senha incorreta"), kEmulatorWaitMs);
        QVERIFY(!m_f.emulator->currentUser());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);

        typeInto(page->passwordField(), "Secret#123");
        pressEnter(page->passwordField());
        QTRY_COMPARE_WITH_TIMEOUT(m_f.app->navigator()->history(), QStringList{"/home"}, kEmulatorWaitMs);
        QCOMPARE(m_f.emulator->currentUser()->email, email);
        // The welcome stays in sight over the home screen.
        QCOMPARE(Snackbar::currentText(m_f.app.get()), QStringLiteral("Usuário acessado com sucesso"));
        runTask(m_f.emulator->deleteAccount());
    }

    void aWrongPasswordLeavesTheButtonInSight()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"password"};
        typeInto(page->emailField(), "ana@example.com");
        pressEnter(page->emailField());
        QTRY_VERIFY(page->isPasswordStepShown());
        typeInto(page->passwordField(), "secret12");
        page->continueButton()->click();
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Senha incorreta"));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
        // The bar stands above the button, which stays usable for another try.
        auto* bar = page->findChild<QWidget*>("snackbar");
        const QRect button(page->continueButton()->mapTo(page, QPoint(0, 0)), page->continueButton()->size());
        QVERIFY(bar->geometry().bottom() < button.top());
        QVERIFY(page->continueButton()->isInteractive());
    }

    void resetScreenTakesTheTypedAddress()
    {
        auto* page = m_f.openEmailPage();
        m_f.methods = {"password"};
        typeInto(page->emailField(), "ana@example.com");
        pressEnter(page->emailField());
        QTRY_VERIFY(page->isPasswordStepShown());
        page->findChild<QPushButton*>("forgetPasswordLink")->click();
        auto* reset = qobject_cast<AuthEmailResetPage*>(m_f.app->navigator()->top());
        QVERIFY(reset);
        QCOMPARE(reset->emailField()->text(), QStringLiteral("ana@example.com"));

        reset->resetButton()->click();
        QTRY_COMPARE(m_f.app->navigator()->history(), QStringList({"/auth", "/auth_email"}));
        // Typing goes on in the password field.
        QTRY_VERIFY(page->passwordField()->hasEditorFocus());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Toast);
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("E-mail de recuperação enviado para ana@example.com"));
        const RecordedRequest sent = m_f.lastRequest(QString(), "POST");
        QVERIFY(sent.path.contains("accounts:sendOobCode"));
        QVERIFY(sent.body.contains("ana@example.com"));
        QCOMPARE(sent.header("X-Firebase-Locale"), QByteArray("pt-BR"));
    }

    void resetScreenWithoutAnAddress()
    {
        m_f.app->navigator()->replaceAll(QStringLiteral("/auth_reset"), std::make_shared<ScreenArguments>());
        auto* reset = qobject_cast<AuthEmailResetPage*>(m_f.app->navigator()->top());
        QVERIFY(reset);
        QVERIFY(reset->emailField()->text().isEmpty());
        reset->resetButton()->click();
        QCOMPARE(reset->emailField()->errorText(), QStringLiteral("E-mail inválido"));
        QVERIFY(m_f.server.requests.isEmpty());
    }

    void checklistFollowsTheRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("rules"); // length, upper, lower, character
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all rules, same twice") << "Abcdefg1"
                                               << "Abcdefg1"
                                               << "1111" << true;
        QTest::newRow("different confirmation") << "Abcdefg1"
                                                << "Abcdefg2"
                                                << "1111" << false;
        QTest::newRow("letters only") << "Abcdefgh"
                                      << "Abcdefgh"
                                      << "1110" << false;
        QTest::newRow("the asterisk counts") << "Abcdefg*"
                                             << "Abcdefg*"
                                             << "1111" << true;
        QTest::newRow("seven characters") << "Abcde1!"
                                          << "Abcde1!"
                                          << "0111" << false;
        QTest::newRow("no capital") << "abcdefg1"
                                    << "abcdefg1"
                                    << "1011" << false;
        QTest::newRow("accented capital is not A-Z") << "Ábcdefg1"
                                                     << "Ábcdefg1"
                                                     << "1011" << false;
        QTest::newRow("a space is no sign") << "Abcdefg "
                                            << "Abcdefg "
                                            << "1110" << false;
    }
    void checklistFollowsTheRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, rules);
        QFETCH(bool, enabled);
        auto* page = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
        typeInto(page->passwordField(), password);
        typeInto(page->confirmField(), confirmation);
        const QList<TextCustom*> lines = page->checklist();
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(lines[i]->isValid(), rules[i] == u'1');
            QCOMPARE(lines[i]->isCheckVisible(), rules[i] == u'1');
        }
        QCOMPARE(page->continueButton()->isEnabled(), enabled);
        QCOMPARE(page->continueButton()->isInteractive(), enabled);
    }

    void registerScreenNamesTheAddress()
    {
        auto* page = m_f.openRegisterPage(QStringLiteral("josé@exemplo.com.br"));
        QVERIFY(page->addressLabel()->isVisible());
        QCOMPARE(page->addressLabel()->text(), QStringLiteral("Nova conta para <b>josé@exemplo.com.br</b>"));
        Localization::instance().setLocale(QStringLiteral("en_US"));
        QCOMPARE(page->addressLabel()->text(), QStringLiteral("New account for <b>josé@exemplo.com.br</b>"));
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    void continueLooksDisabledUntilValid()
    {
        auto* page = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
        ElevatedCustom* button = page->continueButton();
        // A point of the button's surface beside its label.
        const auto surface = [button] { return button->grab().toImage().pixelColor(QPoint(14, button->height() / 2)); };
        QVERIFY(!button->isEnabled());
        const QColor disabled = surface();
        typeInto(page->passwordField(), "Abcdefg1");
        typeInto(page->confirmField(), "Abcdefg1");
        QVERIFY(button->isEnabled());
        QCOMPARE(surface(), QColor(Qt::white));
        QVERIFY2(disabled != QColor(Qt::white), qPrintable(disabled.name(QColor::HexArgb)));
    }

    void passwordFieldsStopAtTwentyCharacters()
    {
        auto* page = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
        typeInto(page->passwordField(), QStringLiteral("Abcdefghij1234567890X"));
        QCOMPARE(page->passwordField()->text(), QStringLiteral("Abcdefghij1234567890"));
        QCOMPARE(page->controller().password.size(), 20);
        QVERIFY(page->controller().hasLength.value());
        // Pasted text is cut too.
        editOf(page->confirmField())->setFocus();
        editOf(page->confirmField())->insert(QStringLiteral("Abcdefghij1234567890XYZ"));
        QCOMPARE(page->confirmField()->text().size(), 20);
        QVERIFY(page->controller().isValid.value());
    }

    void eitherEyeShowsBothPasswords()
    {
        auto* page = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
        QVERIFY(page->passwordField()->obscureText() && page->confirmField()->obscureText());
        page->confirmField()->obscureButton()->click();
        QVERIFY(!page->passwordField()->obscureText() && !page->confirmField()->obscureText());
        page->passwordField()->obscureButton()->click();
        QVERIFY(page->passwordField()->obscureText() && page->confirmField()->obscureText());
    }

    void registrationCreatesTheAccountOnce()
    {
        if (!emulatorAvailable())
            QSKIP("needs the sign-in emulator (scripts/test starts it)");
        m_f.useEmulator();
        const QString email = uniqueEmail(QStringLiteral("register"));
        auto* page = m_f.openRegisterPage(email);
        typeInto(page->passwordField(), "Secret#123");
        typeInto(page->confirmField(), "Secret#123");
        page->continueButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_f.app->navigator()->history(), QStringList{"/home"}, kEmulatorWaitMs);
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("Conta criada com sucesso"));
        QCOMPARE(m_f.emulator->currentUser()->email, email);
        runTask(m_f.emulator->signOut());

        // The same address a second time (as when the server could not tell it was known).
        page = m_f.openRegisterPage(email);
        typeInto(page->passwordField(), "Secret#123");
        typeInto(page->confirmField(), "Secret#123");
        pressEnter(page->confirmField());
        QTRY_COMPARE_WITH_TIMEOUT(ProgressOverlay::mode(), ProgressOverlay::Mode::Error, kEmulatorWaitMs);
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("Erro ao criar a conta. Tente novamente."));
        QCOMPARE(m_f.app->navigator()->top(), page);
        QVERIFY(runTask(m_f.emulator->signInWithEmailAndPassword(email, "Secret#123"))->value);
        runTask(m_f.emulator->deleteAccount());
    }

    void termsLinksOpenThePrivacyPolicy()
    {
        auto* page = m_f.openAuthPage();
        const QString policy = DeploymentSettings::current().privacyPolicyUrl();
        QVERIFY(policy.endsWith(QStringLiteral("/privacy-policy/")));
        QVERIFY(page->termsLabel()->text().count(QStringLiteral("href=\"%1\"").arg(policy)) == 2);
        emit page->termsLabel()->linkActivated(policy);
        QTRY_COMPARE(m_f.env->urls->launched, QList<QUrl>{QUrl(policy)});
    }

    void anAddressThatCannotBeOpenedIsAnError()
    {
        m_f.env->urls->answer = false;
        auto outcome = runTask(launchUrl(QStringLiteral("https://example.com/privacy-policy/")));
        QCOMPARE(QString::fromStdString(outcome->error),
                 QStringLiteral("Could not launch https://example.com/privacy-policy/"));
        // From a screen nothing is shown.
        auto* page = m_f.openAuthPage();
        QTest::ignoreMessage(QtWarningMsg, "Could not launch https://example.com/privacy-policy/");
        emit page->termsLabel()->linkActivated(QStringLiteral("https://example.com/privacy-policy/"));
        QTRY_COMPARE(m_f.env->urls->launched.size(), 2);
        QVERIFY(Snackbar::currentText(page).isEmpty());
        QVERIFY(ModalLayer::openOver(page).isEmpty());
    }

    void startScreenSwitchesLanguage()
    {
        auto* page = m_f.openAuthPage();
        auto* google = page->findChild<ElevatedCustom*>("googleButton");
        QCOMPARE(google->label(), QStringLiteral(" Entrar com Google"));
        page->findChild<QPushButton*>("languageButton")->click();
        QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
        ModalLayer::openOver(page).first()->findChild<QPushButton*>("englishAction")->click();
        QTRY_COMPARE(google->label(), QStringLiteral(" Continue with Google"));
        QCOMPARE(page->findChild<QPushButton*>("languageButton")->text(), QStringLiteral(" Mudar Idioma"));
        QVERIFY(page->termsLabel()->text().contains(QStringLiteral("Privacy Policy")));
        QCOMPARE(m_f.env->preferences->values.value(Localization::preferenceKey()).toString(), QStringLiteral("en_US"));
    }

    void googleWaitCanBeLeft_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel button") << "button";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("e-mail button") << "email";
    }
    void googleWaitCanBeLeft()
    {
        QFETCH(QString, way);
        m_f.google->untilCancelled = true;
        auto* page = m_f.openAuthPage();
        auto* google = page->findChild<ElevatedCustom*>("googleButton");
        auto* email = page->findChild<ElevatedCustom*>("emailButton");
        google->click();
        QTRY_VERIFY(m_f.google->pending);
        QVERIFY(google->isLoading());
        QVERIFY(page->browserWait()->isVisible());
        QCOMPARE(page->browserWait()->textLabel()->text(), QStringLiteral("Continue no navegador para entrar"));
        if (way == QLatin1String("button"))
            page->browserWait()->cancelButton()->click();
        else if (way == QLatin1String("escape"))
            QTest::keyClick(google, Qt::Key_Escape);
        else
            email->click();
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Login cancelado pelo usuário."));
        QCOMPARE(m_f.google->cancels, 1);
        QVERIFY(!page->isLoading() && !google->isLoading());
        QVERIFY(!page->browserWait()->isVisible());
        QCOMPARE(m_f.app->navigator()->history(), QStringList{"/auth"});
        // Both ways in work again.
        email->click();
        QCOMPARE(m_f.app->navigator()->history(), QStringList({"/auth", "/auth_email"}));
    }

    void googleButtonSpinsWhileSigningIn()
    {
        auto* page = m_f.openAuthPage();
        auto* google = page->findChild<ElevatedCustom*>("googleButton");
        google->click();
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Login cancelado pelo usuário."));
        QVERIFY(!page->isLoading() && !google->isLoading());
        page->findChild<ElevatedCustom*>("emailButton")->click();
        QCOMPARE(m_f.app->navigator()->history(), QStringList({"/auth", "/auth_email"}));
    }

private:
    int putRequests() const { return m_f.countRequests(QString(), "PUT"); }

    AuthScreenFixture m_f;
};

QTEST_MAIN(TestAuthScreens)
#include "test_auth_screens.moc"
