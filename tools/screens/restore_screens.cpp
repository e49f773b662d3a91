// Pictures of the backup restore's dialogs over the settings menu:
// vorak-screens RestoreScreens.

#include "screen_sets.h"
#include "settings_fixture.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "services/database/backup_restore.h"
#include "views/settings/restore_dialogs.h"

using namespace signin_test;

// Every slot runs against a server started once for the set. resetCase runs before each slot and
// endCase after it.
class RestoreScreens : public QObject, public SettingsFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startServer(); }
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // The copy of the chosen file, the confirmation, a phase in progress, the report and a refused file, in both
    // languages.
    void restore()
    {
        // shoot waits for the dialogs to settle and then grabs the whole app window.
        const auto shoot = [&](const QString& name) {
            QTest::qWait(200); // animations and late layouts settle
            screens::save(m_f.app.get(), name);
        };
        // closeAll closes every modal open over the page, so each picture shows a single dialog.
        const auto closeAll = [&](QWidget* page) {
            for (ModalLayer* modal : ModalLayer::openOver(page))
                modal->close({});
            QTest::qWait(100);
        };
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2) + QLatin1Char('-');
            // Each locale starts from a fresh /home and a new settings page, with its own
            // RestoreDialogs bound to that page.
            m_f.app->navigator()->replaceAll(QStringLiteral("/home"), std::make_shared<ScreenArguments>());
            SettingsPage* menu = openSettings();
            auto dialogs = std::make_shared<RestoreDialogs>(menu);

            // The overlay is given a cancel action that does nothing. It is hidden right after its
            // picture.
            dialogs->showCancellableOverlay(i18n(QStringLiteral("loading")), [] {});
            shoot(tag + QStringLiteral("restore-copying"));
            dialogs->hideOverlay();

            // launch runs the confirmation under the given name, so the dialog stays open waiting
            // for an answer while it is grabbed. closeAll then dismisses it.
            launch(menu, dialogs->confirmRestore({312, 48, 1036}), "RestoreScreens::confirm");
            shoot(tag + QStringLiteral("restore-confirm"));
            closeAll(menu);

            // The progress dialog is opened, moved forward once and grabbed, then closed directly
            // rather than through closeAll.
            dialogs->openProgress(RestoreView::Phase::Knifes, 1036, [] {});
            dialogs->setProgress(437);
            shoot(tag + QStringLiteral("restore-progress"));
            dialogs->closeProgress();

            // The report text comes from BackupRestore::reportMessage. The refused-file dialog
            // below takes its text from failureMessage for a damaged install.
            launch(menu,
                   dialogs->showReport(i18n(QStringLiteral("backupRestoredSuccessfully")),
                                       BackupRestore::reportMessage({311, 48, 1036})),
                   "RestoreScreens::report");
            shoot(tag + QStringLiteral("restore-report"));
            closeAll(menu);

            launch(menu, dialogs->showFailure(BackupRestore::failureMessage(BackupRestore::Install::Damaged)),
                   "RestoreScreens::failure");
            shoot(tag + QStringLiteral("restore-damaged"));
            closeAll(menu);
        }
        // The loop ends on en_US, so pt_BR is set again for whatever runs next.
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }
};

SCREEN_SET(RestoreScreens);
#include "restore_screens.moc"
