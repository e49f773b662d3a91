// The route table and the navigation history.

#include "coro_test.h"
#include "gui_test_app.h"

#include "router/navigator.h"
#include "router/page.h"
#include "router/route_generator.h"
#include "views/home_page.h"
#include "widgets/app_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>

namespace {
std::unique_ptr<Page> build(const QString& name, std::any arguments = {})
{
    return std::unique_ptr<Page>(RouteGenerator::generatorRoute(RouteSettings{name, std::move(arguments)}));
}
} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<GuiTestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void routeTable_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("receivesArguments");
        // clang-format off
        QTest::newRow("/") << "/" << "SplashPage" << false;
        QTest::newRow("/auth") << "/auth" << "AuthPage" << false;
        QTest::newRow("/auth_email") << "/auth_email" << "AuthEmailPage" << false;
        QTest::newRow("/auth_register") << "/auth_register" << "AuthEmailRegisterPage" << true;
        QTest::newRow("/auth_reset") << "/auth_reset" << "AuthEmailResetPage" << true;
        QTest::newRow("/home") << "/home" << "HomePage" << true;
        QTest::newRow("/client_add") << "/client_add" << "ClientAddPage" << true;
        QTest::newRow("/client_info") << "/client_info" << "ClientInfoPage" << true;
        QTest::newRow("/suppliers_add") << "/suppliers_add" << "SupplierAddPage" << true;
        QTest::newRow("/suppliers_info") << "/suppliers_info" << "SupplierInfoPage" << true;
        QTest::newRow("/knifes_add") << "/knifes_add" << "KnifeAddPage" << true;
        QTest::newRow("/knifes_info") << "/knifes_info" << "KnifeInfoPage" << true;
        QTest::newRow("/settings") << "/settings" << "SettingsPage" << true;
        QTest::newRow("/settingsProfile drops its argument") << "/settingsProfile" << "SettingsProfilePage" << false;
        QTest::newRow("/storeProfile drops its argument") << "/storeProfile" << "StoreProfilePage" << false;
        QTest::newRow("letter case matters") << "/Home" << "RouteNotFoundPage" << false;
        QTest::newRow("trailing slash matters") << "/home/" << "RouteNotFoundPage" << false;
        QTest::newRow("unknown") << "/nowhere" << "RouteNotFoundPage" << false;
        QTest::newRow("empty") << "" << "RouteNotFoundPage" << false;
        // clang-format on
    }
    void routeTable()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QFETCH(bool, receivesArguments);
        auto arguments = std::make_shared<ScreenArguments>();
        auto page = build(route, arguments);
        QCOMPARE(page->objectName(), screen);
        QCOMPARE(page->screenArguments() == arguments, receivesArguments);
    }

    void onlyScreenArgumentsAreHandedOn()
    {
        auto page = build(QStringLiteral("/knifes_info"), QStringLiteral("a knife"));
        QCOMPARE(page->objectName(), QStringLiteral("KnifeInfoPage"));
        QVERIFY(!page->screenArguments());
    }

    void notFoundScreenTexts()
    {
        auto page = build(QStringLiteral("/Auth"));
        auto* title = page->findChild<QLabel*>(QStringLiteral("appBarTitle"));
        auto* message = page->findChild<QLabel*>(QStringLiteral("routeNotFoundMessage"));
        QVERIFY(title && message);
        QCOMPARE(title->text(), QStringLiteral("Tela não encontrada!"));
        QCOMPARE(message->text(), QStringLiteral("Tela não encontrada"));
    }

    void pushAwaitsTheClosingValue()
    {
        QStackedWidget host;
        Navigator navigator(&host, &RouteGenerator::generatorRoute);
        navigator.open(QStringLiteral("/home"));
        auto outcome = std::make_shared<Outcome<std::any>>();
        detail::capture(navigator.push(QStringLiteral("/suppliers_add")), outcome);
        QCOMPARE(navigator.history(), QStringList({"/home", "/suppliers_add"}));
        QCOMPARE(host.currentWidget()->objectName(), QStringLiteral("SupplierAddPage"));

        auto result = std::make_shared<ScreenArguments>();
        navigator.pop(result);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(std::any_cast<ScreenArgumentsPtr>(*outcome->value), result);
        QCOMPARE(navigator.history(), QStringList({"/home"}));
        QCOMPARE(host.currentWidget()->objectName(), QStringLiteral("HomePage"));
        // The first page stays.
        navigator.pop();
        QCOMPARE(navigator.history(), QStringList({"/home"}));
    }

    void onlyAPageWithOneBelowShowsTheBackArrow()
    {
        QStackedWidget host;
        host.resize(600, 800);
        host.show();
        Navigator navigator(&host, &RouteGenerator::generatorRoute);
        navigator.open(QStringLiteral("/settings"));
        const auto backOf = [&navigator] {
            auto* bar = navigator.top()->findChild<AppBar*>();
            return bar && bar->backButton()->isVisibleTo(navigator.top());
        };
        QVERIFY(!backOf());
        // The arrow is decided when the page first shows, with the page already counted.
        navigator.open(QStringLiteral("/settings"));
        QVERIFY(backOf());
        navigator.pop();
        QVERIFY(!backOf());
    }

    void replacingTheHistoryLeavesOnlyTheNewScreen()
    {
        QStackedWidget host;
        Navigator navigator(&host, &RouteGenerator::generatorRoute);
        navigator.open(QStringLiteral("/home"));
        auto outcome = std::make_shared<Outcome<std::any>>();
        detail::capture(navigator.push(QStringLiteral("/knifes_add")), outcome);
        QPointer<Page> editor = navigator.top();
        QVERIFY(Page::isShown(editor));

        // What a saved knife does: back home on the knives tab.
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->tabIndex = 1;
        navigator.replaceAll(QStringLiteral("/home"), arguments);
        QCOMPARE(navigator.history(), QStringList({"/home"}));
        QVERIFY(!Page::isShown(editor));
        QTRY_VERIFY(outcome->done); // whoever waited for the editor resumes
        auto* home = qobject_cast<HomePage*>(navigator.top());
        QVERIFY(home);
        QCOMPARE(home->currentIndex(), int(HomePage::KnivesTab));
        QTRY_VERIFY(!editor);
        QCOMPARE(host.count(), 1);
    }

private:
    std::unique_ptr<GuiTestEnvironment> m_env;
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
