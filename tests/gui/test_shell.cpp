// Start-up, splash and home screens, the language sheet and the feedback channels.

#include "coro_test.h"
#include "stalled_credential_store.h"
#include "gui_test_app.h"

#include "helpers/completion.h"
#include "main/app_main.h"
#include "main/engine_view_controller.h"
#include "main/my_app.h"
#include "platform/credential_store.h"
#include "main/widget_plugins.h"
#include "platform/file_picker.h"
#include "platform/share_sheet.h"
#include "platform/plugin_registrar.h"
#include "router/page.h"
#include "views/home_page.h"
#include "views/settings/locale_process.h"
#include "views/splash_page.h"
#include "utils/assets.h"
#include "widgets/bottom_navigation_bar.h"
#include "widgets/modal_layer.h"
#include "widgets/overlay_toast.h"
#include "widgets/progress_overlay.h"
#include "widgets/responsive_view.h"
#include "widgets/snackbar.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<GuiTestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void homeTabFromArguments_data()
    {
        QTest::addColumn<int>("tabIndex"); // -1: no tabIndex; -2: no arguments at all
        QTest::addColumn<int>("shown");
        QTest::newRow("no arguments") << -2 << 1;
        QTest::newRow("no tab index") << -1 << 1;
        QTest::newRow("clients after a client was saved") << 0 << 0;
        QTest::newRow("knives") << 1 << 1;
        QTest::newRow("suppliers") << 2 << 2;
        QTest::newRow("out of range") << 7 << 1;
    }
    void homeTabFromArguments()
    {
        QFETCH(int, tabIndex);
        QFETCH(int, shown);
        ScreenArgumentsPtr arguments;
        if (tabIndex != -2) {
            arguments = std::make_shared<ScreenArguments>();
            if (tabIndex >= 0)
                arguments->tabIndex = tabIndex;
        }
        HomePage home(arguments);
        QCOMPARE(home.currentIndex(), shown);
        static const char* names[] = {"ClientPage", "KnifePage", "SupplierPage"};
        QCOMPARE(home.currentTab()->objectName(), QString::fromLatin1(names[shown]));
    }

    void switchingTabsStartsTheTabAfresh()
    {
        HomePage home(nullptr);
        QPointer<QWidget> knives = home.currentTab();
        auto* bar = home.findChild<BottomNavigationBar*>();
        QVERIFY(bar);
        QTest::mouseClick(home.findChild<QToolButton*>(QStringLiteral("supplierTab")), Qt::LeftButton);
        QCOMPARE(home.currentIndex(), 2);
        QCOMPARE(home.currentTab()->objectName(), QStringLiteral("SupplierPage"));
        QTRY_VERIFY(!knives);
        QTest::mouseClick(home.findChild<QToolButton*>(QStringLiteral("knifeTab")), Qt::LeftButton);
        QVERIFY(home.currentTab() != nullptr);
        QCOMPARE(home.currentTab()->objectName(), QStringLiteral("KnifePage"));
    }

    void settingsButtonOpensSettingsWithTheSameArguments()
    {
        MyApp app;
        auto arguments = std::make_shared<ScreenArguments>();
        app.navigator()->replaceAll(QStringLiteral("/home"), arguments);
        app.resize(800, 900);
        app.show();
        QTest::mouseClick(app.findChild<QToolButton*>(QStringLiteral("settingsButton")), Qt::LeftButton);
        QCOMPARE(app.navigator()->history(), QStringList({"/home", "/settings"}));
        QCOMPARE(app.navigator()->top()->screenArguments(), arguments);
        app.navigator()->pop();
        QCOMPARE(app.navigator()->history(), QStringList({"/home"}));
    }

    void splashRunsTheUserCheckWhileShown()
    {
        MyApp app; // starts on "/"
        app.resize(700, 900);
        app.show();
        QCOMPARE(app.navigator()->history(), QStringList({"/"}));
        // Online and nobody signed in: the check sends the user to sign in.
        QTRY_COMPARE_WITH_TIMEOUT(app.navigator()->history(), QStringList({"/auth"}), SplashPage::waitMs + 3000);
        QCOMPARE(m_env->connectivity->calls, 1);
    }

    void splashGoneBeforeTheWaitSkipsTheCheck()
    {
        MyApp app;
        app.show();
        QTest::qWait(100);
        app.navigator()->replaceAll(QStringLiteral("/home"));
        QTest::qWait(SplashPage::waitMs + 300);
        QCOMPARE(m_env->connectivity->calls, 0);
        QCOMPARE(app.navigator()->history(), QStringList({"/home"}));
    }

    void offlineWithoutUserGoesToSignIn()
    {
        m_env->connectivity->online = false;
        MyApp app;
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(app.navigator()->history(), QStringList({"/auth"}), SplashPage::waitMs + 3000);
    }

    void startupSetsTheWindowLimitsAndShowsTheSplash()
    {
        QWidget window;
        EngineViewController engine(&window, EngineViewController::Start::Manually);
        engine.registry().provide<WindowSizing>(m_env->window);
        engine.registry().provide<Connectivity>(m_env->connectivity);
        engine.registry().provide<PreferencesStore>(m_env->preferences);
        engine.registry().provide<PlatformLocale>(m_env->locale);
        QSignalSpy drawn(&engine, &EngineViewController::firstFrameDrawn);
        window.resize(700, 900);
        window.show();
        auto outcome = runTask(appMain(engine));
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(m_env->window->minimum, QSize(600, 800));
        auto* root = qobject_cast<MyApp*>(engine.rootWidget());
        QVERIFY(root);
        QCOMPARE(root->navigator()->history(), QStringList({"/"}));
        QCOMPARE(window.windowTitle(), QStringLiteral("Vorak Brovantil"));
        // The splash releases the first frame it was holding back.
        QTRY_VERIFY(!engine.isFirstFrameDeferred());
        QTRY_COMPARE(drawn.count(), 1);
    }

    // A keychain or network that does not answer never keeps the window blank:
    // the splash shows at once, and a check that waits says so with a way out.
    void startupDoesNotWaitForTheRememberedUser()
    {
        QWidget window;
        EngineViewController engine(&window, EngineViewController::Start::Manually);
        auto store = std::make_shared<StalledCredentialStore>();
        engine.registry().provide<WindowSizing>(m_env->window);
        engine.registry().provide<Connectivity>(m_env->connectivity);
        engine.registry().provide<PreferencesStore>(m_env->preferences);
        engine.registry().provide<PlatformLocale>(m_env->locale);
        engine.registry().provide<CredentialStore>(store);
        window.resize(700, 900);
        window.show();
        auto outcome = runTask(appMain(engine));
        QVERIFY(outcome->done);
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        auto* root = qobject_cast<MyApp*>(engine.rootWidget());
        QVERIFY(root);
        QCOMPARE(root->navigator()->history(), QStringList({"/"}));
        QCOMPARE(store->reads, 1);
        Page* splash = root->navigator()->top();
        QVERIFY(splash->findChild<ResponsiveView*>());
        auto* status = splash->findChild<QLabel*>(QStringLiteral("splashStatus"));
        auto* offline = splash->findChild<QPushButton*>(QStringLiteral("splashContinueOffline"));
        QVERIFY(status && offline);
        QVERIFY(!status->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible() && offline->isVisible(),
                                 SplashPage::waitMs + SplashPage::slowCheckMs + 2000);
        QCOMPARE(status->text(), QStringLiteral("Verificando sua conta…"));
        QCOMPARE(m_env->connectivity->calls, 0);
        QTest::mouseClick(offline, Qt::LeftButton);
        QCOMPARE(root->navigator()->history(), QStringList({"/auth"}));
        store->answer.complete();
        QTest::qWait(50);
        QCOMPARE(root->navigator()->history(), QStringList({"/auth"}));
    }

    void startupFailsClearlyWithoutTheSettingsFile()
    {
        QTemporaryDir assets;
        QVERIFY(QDir().mkpath(assets.filePath("translations")));
        for (const char* file : {"translations/pt-BR.json", "translations/en-US.json"})
            QVERIFY(QFile::copy(Assets::path(QLatin1String(file)), assets.filePath(QLatin1String(file))));
        Assets::setDir(assets.path());
        QWidget window;
        EngineViewController engine(&window, EngineViewController::Start::Manually);
        QSignalSpy failed(&engine, &EngineViewController::startupFailed);
        engine.run();
        QTRY_COMPARE(failed.count(), 1);
        Assets::setDir({});
        QVERIFY(failed.first().first().toString().contains(QStringLiteral(".env")));
        QVERIFY(!engine.rootWidget());
        auto* dialog = window.findChild<QWidget*>(QStringLiteral("startupErrorDialog"));
        QVERIFY(dialog && dialog->isVisible());
        dialog->close();
    }

    void languageSheet()
    {
        MyApp app;
        app.resize(700, 900);
        app.show();
        auto sheet = std::make_shared<Outcome<void>>();
        detail::capture(LocaleProcess::showModalLanguageSelect(app.navigator()->top()), sheet);
        auto modals = ModalLayer::openOver(&app);
        QCOMPARE(modals.size(), 1);
        // A tap beside the sheet closes it without a change.
        QTest::mouseClick(modals.first(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(sheet->done);
        QCOMPARE(Localization::instance().localeName(), QStringLiteral("pt_BR"));

        sheet = std::make_shared<Outcome<void>>();
        detail::capture(LocaleProcess::showModalLanguageSelect(app.navigator()->top()), sheet);
        auto* english = app.findChild<QPushButton*>(QStringLiteral("englishAction"));
        QVERIFY(english);
        QCOMPARE(english->text(), QStringLiteral("English"));
        QTest::mouseClick(english, Qt::LeftButton);
        QTRY_VERIFY(sheet->done);
        QCOMPARE(Localization::instance().localeName(), QStringLiteral("en_US"));
        QCOMPARE(m_env->preferences->values.value(Localization::preferenceKey()).toString(), QStringLiteral("en_US"));
        QVERIFY(ModalLayer::openOver(&app).isEmpty());
    }

    void homeRedrawsInTheNewLanguage()
    {
        HomePage home(nullptr);
        auto* knives = home.findChild<QToolButton*>(QStringLiteral("knifeTab"));
        const QString portuguese = knives->text();
        Localization::instance().setLocale(QStringLiteral("en_US"));
        QVERIFY(knives->text() != portuguese);
        QCOMPARE(knives->text(), Localization::instance().text(QStringLiteral("knife")));
    }

    void feedbackChannels()
    {
        MyApp app;
        app.resize(700, 900);
        app.show();
        app.navigator()->replaceAll(QStringLiteral("/home"));
        QWidget* screen = app.navigator()->top();

        showSnackbar(screen, QStringLiteral("first"));
        showToast(screen, QStringLiteral("second"));
        QCOMPARE(Snackbar::currentText(screen), QStringLiteral("second")); // the new one replaces the old
        QTRY_COMPARE_WITH_TIMEOUT(Snackbar::currentText(screen), QString(), 5000);

        OverlayToast toast;
        toast.init(screen);
        toast.show(QStringLiteral("one"));
        toast.show(QStringLiteral("two"));
        QCOMPARE(OverlayToast::currentText(screen), QStringLiteral("two"));
        QTRY_COMPARE_WITH_TIMEOUT(OverlayToast::currentText(screen), QString(), 3000);

        ProgressOverlay::show(QStringLiteral("Salvando..."));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Progress);
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("Salvando..."));
        ProgressOverlay::dismiss();
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
        ProgressOverlay::error(QStringLiteral("Falhou"));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Error);
        QTRY_COMPARE_WITH_TIMEOUT(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden, 4000);
    }

    void progressOverlayBlocksTheScreen()
    {
        MyApp app;
        app.resize(700, 900);
        app.show();
        app.navigator()->replaceAll(QStringLiteral("/home"));
        auto* settings = app.findChild<QToolButton*>(QStringLiteral("settingsButton"));
        ProgressOverlay::show(QStringLiteral("Aguarde"));
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, settings->mapTo(app.window(), settings->rect().center()));
        QCOMPARE(app.navigator()->history(), QStringList({"/home"}));
        ProgressOverlay::dismiss();
    }

    void desktopPickerAnswersTheChosenFile_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void desktopPickerAnswersTheChosenFile()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blade.jpg"));
        QImage(8, 8, QImage::Format_RGB32).save(path);
        QWidget host;
        host.show();
        PluginRegistrar registrar(QStringLiteral("FilePicker"), m_env->registry, &host);
        registerFilePickerPlugin(registrar);
        auto outcome = std::make_shared<Outcome<QStringList>>();
        detail::capture(m_env->registry.get<FilePicker>().pickFiles(QStringLiteral("Pick"), {}, false), outcome);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<QFileDialog*>()) && dialog->isVisible());
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        if (accept)
            static_cast<QDialog*>(dialog)->accept();
        else
            dialog->reject();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, accept ? QStringList{path} : QStringList());
        QTRY_VERIFY(!host.findChild<QFileDialog*>());
    }

    // A fresh account lacks the usual folders: the dialogs then open at home,
    // never in the folder the program was started from.
    void desktopDialogsOpenInTheirFolder_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected"); // under home; empty: home itself
        QTest::newRow("photo, pictures folder") << true << "Pictures"
                                                << "Pictures";
        QTest::newRow("photo, no pictures folder") << true << ""
                                                   << "";
        QTest::newRow("backup, documents folder") << false << "Documents"
                                                  << "Documents";
        QTest::newRow("backup, only a pictures folder") << false << "Pictures"
                                                        << "";
    }
    void desktopDialogsOpenInTheirFolder()
    {
        QFETCH(bool, pictures);
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
        if (!existing.isEmpty())
            QVERIFY(QDir(home.path()).mkpath(existing));
        QWidget host;
        host.show();
        PluginRegistrar registrar(QStringLiteral("FilePicker"), m_env->registry, &host);
        registerFilePickerPlugin(registrar);
        auto outcome = std::make_shared<Outcome<QStringList>>();
        auto& picker = m_env->registry.get<FilePicker>();
        detail::capture(pictures ? picker.pickImages(false)
                                 : picker.pickFiles(QStringLiteral("Backup"), {QStringLiteral("Backup (*.db)")}, false),
                        outcome);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<QFileDialog*>()) && dialog->isVisible());
        QCOMPARE(QDir(dialog->directory().absolutePath()).canonicalPath(),
                 QDir(expected.isEmpty() ? home.path() : home.filePath(expected)).canonicalPath());
        dialog->reject();
        QTRY_VERIFY(outcome->done);
    }

    void desktopShareSheetEndsWhenClosed()
    {
        QWidget host;
        host.show();
        PluginRegistrar registrar(QStringLiteral("Share"), m_env->registry, &host);
        registerSharePlugin(registrar);
        auto outcome = std::make_shared<Outcome<void>>();
        detail::capture(m_env->registry.get<ShareSheet>().share(QStringLiteral("Faca"), QString()), outcome);
        QDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = host.findChild<QDialog*>(QStringLiteral("shareSheet"))) && sheet->isVisible());
        sheet->reject();
        QTRY_VERIFY(outcome->done);
        QTRY_VERIFY(!host.findChild<QDialog*>(QStringLiteral("shareSheet")));
    }

    void wideWindowsShowGreyMargins()
    {
        auto* content = new QWidget;
        ResponsiveView view(content);
        view.resize(1600, 700);
        view.show();
        QCOMPARE(content->geometry(), QRect(200, 0, 1200, 700));
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(10, 10), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(image.pixelColor(1590, 10), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(image.pixelColor(800, 10), QColor(Qt::white));
        view.resize(900, 700);
        QCOMPARE(content->geometry(), QRect(0, 0, 900, 700));
    }

private:
    std::unique_ptr<GuiTestEnvironment> m_env;
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
