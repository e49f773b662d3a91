// The launcher's window, delegate and plug-in registration, with the real desktop facilities.

#include "app_delegate.h"
#include "generated_plugin_registrant.h"
#include "main_window.h"

#include "main/engine_view_controller.h"
#include "main/my_app.h"
#include "platform/clipboard.h"
#include "platform/connectivity.h"
#include "platform/window_sizing.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestLauncher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wakingKeepsTheFrameAndRegistersThePlugins()
    {
        std::unique_ptr<MainWindow> window(MainWindow::loadFromInterfaceResources());
        // The frame of the interface resources survives the engine taking over the content.
        QCOMPARE(window->frame().size(), QSize(1100, 860));
        QVERIFY(window->engine());
        QCOMPARE(window->centralWidget(), window->engine());
        const QStringList expected = {"ConnectivityPlugin", "WindowSizePlugin",   "FilePickerPlugin",
                                      "FileSelectorPlugin", "FirebaseAuthPlugin", "FirebaseCorePlugin",
                                      "LocalizationPlugin", "GoogleSignInPlugin", "FileOpenerPlugin",
                                      "SharePlugin",        "PreferencesPlugin",  "AppleSignInPlugin",
                                      "SqlitePlugin",       "UrlLauncherPlugin"};
        QCOMPARE(window->engine()->registry().plugins(), expected);
        QVERIFY(window->engine()->registry().find<Connectivity>());
        QVERIFY(window->engine()->registry().find<Clipboard>());
    }

    void aFailingPluginDoesNotStopTheOthers()
    {
        EngineViewController engine(nullptr, EngineViewController::Start::Manually);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to register plug-in BrokenPlugin"));
        QVERIFY(!engine.registerPlugin(QStringLiteral("BrokenPlugin"),
                                       [](PluginRegistrar&) { throw std::runtime_error("no device"); }));
        QVERIFY(engine.registerPlugin(QStringLiteral("FinePlugin"), [](PluginRegistrar&) {}));
        QCOMPARE(engine.registry().plugins(), QStringList({"FinePlugin"}));
    }

    void delegateAnswers()
    {
        AppDelegate delegate;
        QVERIFY(delegate.applicationShouldTerminateAfterLastWindowClosed());
        QVERIFY(delegate.applicationSupportsSecureRestorableState());
    }

    void startsToTheSplashWithTheWindowLimits()
    {
        QSettings().remove(AppDelegate::geometryKey());
        AppDelegate delegate;
        std::unique_ptr<MainWindow> window(MainWindow::loadFromInterfaceResources());
        delegate.attach(*qApp, *window);
        QVERIFY(qApp->quitOnLastWindowClosed());
        QSignalSpy drawn(window->engine(), &EngineViewController::firstFrameDrawn);
        QSignalSpy failed(window->engine(), &EngineViewController::startupFailed);
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(drawn.count() + failed.count(), 1, 5000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        auto* root = qobject_cast<MyApp*>(window->engine()->rootWidget());
        QVERIFY(root);
        QCOMPARE(root->navigator()->history().first(), QStringLiteral("/"));
        QCOMPARE(window->minimumSize(), QSize(600, 800));
        window->resize(400, 500);
        QVERIFY(window->width() >= 600 && window->height() >= 800);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vorak Brovantil"));
    }

    void windowFrameIsRestored()
    {
        {
            AppDelegate delegate;
            std::unique_ptr<MainWindow> window(MainWindow::loadFromInterfaceResources());
            window->resize(1000, 900);
            QSettings().setValue(AppDelegate::geometryKey(), window->saveGeometry());
        }
        AppDelegate delegate;
        std::unique_ptr<MainWindow> window(MainWindow::loadFromInterfaceResources());
        delegate.attach(*qApp, *window);
        QCOMPARE(window->size(), QSize(1000, 900));
        QSettings().remove(AppDelegate::geometryKey());
    }
};

QTEST_MAIN(TestLauncher)
#include "test_launcher.moc"
