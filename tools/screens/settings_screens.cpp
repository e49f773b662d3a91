// Pictures of the settings menu and the account screen: vorak-screens SettingsScreens.

#include "screen_sets.h"
#include "settings_fixture.h"

#include "helpers/localization.h"
#include "views/settings/settings_tile.h"

using namespace signin_test;

// Every slot runs against a server started once for the set. resetCase runs before each slot and
// endCase after it.
class SettingsScreens : public QObject, public SettingsFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startServer(); }
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // The menu, the account screen and its sheets in both languages.
    void settings()
    {
        const auto shoot = [&](const QString& name) {
            QTest::qWait(150); // animations and late layouts settle
            screens::save(m_f.app.get(), name);
        };
        // sheet clicks the button on the named line of the account screen and returns the sheet
        // that opens over the page, so it can be filled, confirmed and closed.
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
            // QTRY_COMPARE waits until exactly one modal is over the menu before grabbing it.
            // close({}) removes it before the next entry is clicked.
            menu->findChild<SettingsTile*>("logOutEntry")->click();
            QTRY_COMPARE(ModalLayer::openOver(menu).size(), 1);
            shoot(tag + QStringLiteral("settings-sign-out"));
            ModalLayer::openOver(menu).first()->close({});
            menu->findChild<SettingsTile*>("languageEntry")->click();
            QTRY_COMPARE(ModalLayer::openOver(menu).size(), 1);
            shoot(tag + QStringLiteral("settings-language"));
            ModalLayer::openOver(menu).first()->close({});
            // The wide picture is taken at 1280×800. The window then goes back to 700×900, the
            // size the remaining pictures use.
            m_f.app->resize(1280, 800);
            shoot(tag + QStringLiteral("settings-wide"));
            m_f.app->resize(700, 900);

            // m_providers is set before each openProfile. The first account screen has a password,
            // Google and Apple linked, the second only Google, the third only a password.
            m_providers = {QStringLiteral("password"), QStringLiteral("google.com"), QStringLiteral("apple.com")};
            SettingsProfilePage* page = openProfile();
            shoot(tag + QStringLiteral("account-all"));
            ModalLayer* open = sheet(page, "emailLine");
            shoot(tag + QStringLiteral("account-change-email"));
            // Confirming with nothing typed gives the sheet's error picture.
            open->findChild<QPushButton*>("confirmButton")->click();
            shoot(tag + QStringLiteral("account-change-email-errors"));
            open->close({});
            open = sheet(page, "passwordLine");
            // The password sheet is grabbed with text typed in, and again after confirming it.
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
            // pop returns to the menu, so the next openProfile builds a fresh account screen for
            // the new providers.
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
            // Apple is made unavailable, and Google's answer is delayed by 1500 ms so the linking
            // picture catches the spinner. The wait then allows up to 5000 ms for the spinner to
            // go.
            m_apple->available = false;
            m_f.google->delay = std::chrono::milliseconds(1500);
            page = openProfile();
            shoot(tag + QStringLiteral("account-email-only"));
            lineButton(page, "googleLine")->click();
            shoot(tag + QStringLiteral("account-linking-google"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QWidget*>("linkingSpinner"), 5000);
            // The delay and Apple's availability are put back before the next locale's run.
            m_f.google->delay = {};
            m_apple->available = true;
            m_f.app->resize(1280, 800);
            shoot(tag + QStringLiteral("account-email-only-wide"));
            m_f.app->resize(700, 900);
        }
        // The loop ends on en_US, so pt_BR is set again for whatever runs next.
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }
};

SCREEN_SET(SettingsScreens);

#include "settings_screens.moc"
