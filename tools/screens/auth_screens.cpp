// The four sign-in screens in both languages, tall and wide: the start screen,
// the waits for the browser, the e-mail steps and their messages, the reset
// screen, the password checklist and the language sheet.

#include "auth_screen_fixture.h"
#include "screen_sets.h"
#include "stalled_credential_store.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "utils/deployment_settings.h"
#include "views/splash_page.h"
#include "views/auth/auth_scaffold.h"
#include "widgets/elevated_custom.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"
#include "widgets/snackbar.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace signin_test;

class AuthScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VORAK_BACKEND_URL", m_f.server.baseUrl().toUtf8()); }
    void init()
    {
        m_f.setUpScreens();
        QVERIFY(m_f.showApp());
    }
    void cleanup() { m_f.tearDown(); }

    void signInScreens()
    {
        const auto shoot = [this](const QString& name) {
            QTest::qWait(150); // animations and late layouts settle
            screens::save(m_f.app.get(), name);
        };
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2) + QLatin1Char('-');
            for (const QSize size : {QSize(700, 900), QSize(1280, 800)}) {
                m_f.app->resize(size);
                const QString wide = size.width() > size.height() ? QStringLiteral("-wide") : QString();
                auto* start = m_f.openAuthPage();
                shoot(tag + QStringLiteral("auth") + wide);
                m_f.google->untilCancelled = true;
                start->findChild<ElevatedCustom*>("googleButton")->click();
                QTRY_VERIFY(m_f.google->pending);
                shoot(tag + QStringLiteral("auth-google-wait") + wide);
                start->browserWait()->cancelButton()->click();
                QTRY_VERIFY(!start->isLoading());
                m_f.google->untilCancelled = false;
                auto* page = m_f.openEmailPage();
                shoot(tag + QStringLiteral("email") + wide);
                typeInto(page->emailField(), "ana@example");
                pressEnter(page->emailField());
                shoot(tag + QStringLiteral("email-invalid") + wide);
                m_f.methodsStatus = 503;
                typeInto(page->emailField(), "ana@example.com");
                pressEnter(page->emailField());
                QTRY_VERIFY(!Snackbar::currentText(page).isEmpty());
                shoot(tag + QStringLiteral("email-check-failed") + wide);
                m_f.methodsStatus = 200;
                m_f.methods = {"password"};
                typeInto(page->emailField(), "ana@example.com");
                pressEnter(page->emailField());
                QTRY_VERIFY(page->isPasswordStepShown());
                typeInto(page->passwordField(), "secret12");
                shoot(tag + QStringLiteral("email-password") + wide);
                page->continueButton()->click();
                QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Senha incorreta"));
                shoot(tag + QStringLiteral("email-wrong-password") + wide);
                page->findChild<QPushButton*>("forgetPasswordLink")->click();
                shoot(tag + QStringLiteral("reset") + wide);
                m_f.methods = {"google.com"};
                page = m_f.openEmailPage();
                typeInto(page->emailField(), "gina@example.com");
                pressEnter(page->emailField());
                QTRY_COMPARE(ModalLayer::openOver(page).size(), 1);
                shoot(tag + QStringLiteral("email-google-only") + wide);
                m_f.google->untilCancelled = true;
                ModalLayer::openOver(page).first()->findChild<QPushButton*>("enterWithGoogleButton")->click();
                QTRY_VERIFY(m_f.google->pending);
                shoot(tag + QStringLiteral("email-google-wait") + wide);
                page->browserWait()->cancelButton()->click();
                QTRY_VERIFY(!page->controller().isLoading.value());
                m_f.google->untilCancelled = false;
                auto* reg = m_f.openRegisterPage(QStringLiteral("ana@example.com"));
                shoot(tag + QStringLiteral("register") + wide);
                typeInto(reg->passwordField(), "Abcdefg");
                typeInto(reg->confirmField(), "Abc");
                reg->confirmField()->obscureButton()->click();
                pressEnter(reg->confirmField());
                reg->continueButton()->click();
                shoot(tag + QStringLiteral("register-partial") + wide);
                typeInto(reg->passwordField(), "Abcdefg1");
                typeInto(reg->confirmField(), "Abcdefg1");
                shoot(tag + QStringLiteral("register-valid") + wide);
            }
            m_f.app->resize(700, 900);
            m_f.openAuthPage()->findChild<QPushButton*>("languageButton")->click();
            shoot(tag + QStringLiteral("auth-language"));
            ModalLayer::openOver(m_f.app.get()).first()->close({});
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    // The splash screen once the check has taken long enough to say so.
    void splashWaiting()
    {
        auto store = std::make_shared<StalledCredentialStore>();
        m_f.env->registry.provide<CredentialStore>(store);
        launch(m_f.app.get(), m_f.client->restore(), "AuthScreens::splashWaiting");
        m_f.app->navigator()->replaceAll(QStringLiteral("/"));
        QTest::qWait(SplashPage::waitMs + SplashPage::slowCheckMs + 300);
        screens::save(m_f.app.get(), QStringLiteral("pt-splash-waiting"));
        store->answer.complete();
    }

private:
    AuthScreenFixture m_f;
};

SCREEN_SET(AuthScreens);
#include "auth_screens.moc"
