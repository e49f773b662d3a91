// Clients and suppliers: the list tabs, against a recording server.

#include "contact_test_support.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "helpers/async.h"
#include "main/my_app.h"
#include "models/client.h"
#include "models/json_support.h"
#include "models/supplier.h"
#include "router/navigator.h"
#include "utils/deployment_settings.h"
#include "views/clients/client_page.h"
#include "views/home_page.h"
#include "views/suppliers/supplier_page.h"
#include "widgets/snackbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

QStringList titles(const ContactListPage* page)
{
    QStringList shown;
    for (int row = 0; row < page->model()->rowCount(); ++row)
        shown << page->model()->index(row).data().toString();
    return shown;
}

} // namespace

class TestContactScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());
    }

    void init()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_server.requests.clear();
        m_clients = {{"c1", "Ana", "Souza", "ana@faca.com.br", "529.982.247-25", "São Paulo"},
                     {"c2", "Bruno", "", "", "", "Curitiba"},
                     {"c3", QString(), QString(), QString(), QString(), QString()}};
        m_suppliers = {{"s1", "João", "Ferreira", "joao@aco.com", "11.222.333/0001-81", "Itu"}};
        m_listStatus = 200;
        m_holdLists = false;
        m_server.script = [this](const RecordedRequest& r) {
            if (r.method == "GET" && r.path == QStringLiteral("/clients/u1"))
                return listAnswer("clients", m_clients);
            if (r.method == "GET" && r.path == QStringLiteral("/suppliers/u1"))
                return listAnswer("suppliers", m_suppliers);
            return ScriptedResponse{404, "{}"};
        };
        m_app = std::make_unique<MyApp>();
        m_args = showHomeSignedIn(*m_app);
    }

    void cleanup()
    {
        m_app.reset();
        m_env.reset();
    }

    // Cards in the server's order with each twin's title and subtitle rules.
    void cardsInServerOrder()
    {
        ContactListPage* clients = openTab<ClientPage>(HomePage::ClientsTab);
        QTRY_COMPARE(clients->body(), ContactListPage::Body::List);
        QCOMPARE(titles(clients), (QStringList{"Ana Souza", "Bruno ", " "}));
        const auto subtitle = [](ContactListPage* page, int row) {
            return page->model()->index(row).data(ContactListModel::SubtitleRole).toString();
        };
        QCOMPARE(subtitle(clients, 0), QStringLiteral("E-mail ana@faca.com.br"));
        QCOMPARE(subtitle(clients, 1), QString()); // an empty e-mail gives no line
        QCOMPARE(subtitle(clients, 2), QString());
        QCOMPARE(clients->findChild<QLabel*>(QStringLiteral("clientCount"))->text(), QStringLiteral("3 contatos"));

        ContactListPage* suppliers = openTab<SupplierPage>(HomePage::SuppliersTab);
        QTRY_COMPARE(suppliers->body(), ContactListPage::Body::List);
        QCOMPARE(subtitle(suppliers, 0), QStringLiteral("E-mail: joao@aco.com"));
    }

    // The first build shows the invitation until the answer; a later one the
    // loading column while the earlier list is kept; an empty answer the invitation.
    void listStates()
    {
        m_holdLists = true;
        ContactListPage* page = openTab<ClientPage>(HomePage::ClientsTab);
        QTRY_COMPARE(m_server.heldCount(), 1);
        QCOMPARE(page->body(), ContactListPage::Body::Empty);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("clientEmptyText"))->text(),
                 i18n(QStringLiteral("clientAddNewClickButton")));
        m_server.releaseHeld({200, listBody("clients", m_clients)});
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);

        launchFetch(page);
        QTRY_COMPARE(m_server.heldCount(), 1);
        QCOMPARE(page->body(), ContactListPage::Body::Loading);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("clientLoadingText"))->text(),
                 QStringLiteral("Carregando clientes..."));
        QCOMPARE(page->model()->totalCount(), 3);
        m_server.releaseHeld({200, listBody("clients", {})});
        QTRY_COMPARE(page->body(), ContactListPage::Body::Empty);
    }

    // A failed fetch says so and offers another try; it never claims "no contacts".
    void failedFetchOffersRetry()
    {
        m_listStatus = 500;
        ContactListPage* page = openTab<SupplierPage>(HomePage::SuppliersTab);
        QTRY_COMPARE(page->body(), ContactListPage::Body::Failed);
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("supplierLoadFailed"))->isVisible());
        QVERIFY(!page->findChild<QLabel*>(QStringLiteral("supplierEmptyText"))->isVisible());

        m_listStatus = 200;
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("supplierRetryButton")), Qt::LeftButton);
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);

        // With a list in hand, a failed refresh keeps it and says so.
        m_listStatus = 503;
        launchFetch(page);
        QTRY_VERIFY(!page->isFetching());
        QCOMPARE(page->body(), ContactListPage::Body::List);
        QCOMPARE(Snackbar::currentText(page), i18n(QStringLiteral("contactsLoadFailed")));
    }

    void searchIgnoresCaseAccentsAndPunctuation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // clang-format off
        QTest::newRow("accent-free name") << "joao" << QStringList{};
        QTest::newRow("city without accent") << "sao paulo" << QStringList{"Ana Souza"};
        QTest::newRow("upper-case e-mail") << "ANA@FACA" << QStringList{"Ana Souza"};
        QTest::newRow("document digits") << "52998224725" << QStringList{"Ana Souza"};
        QTest::newRow("full name") << "ana souza" << QStringList{"Ana Souza"};
        QTest::newRow("city of another") << "curi" << QStringList{"Bruno "};
        QTest::newRow("nothing typed") << "" << QStringList{"Ana Souza", "Bruno ", " "};
        // clang-format on
    }

    void searchIgnoresCaseAccentsAndPunctuation()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ContactListPage* page = openTab<ClientPage>(HomePage::ClientsTab);
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("clientSearch"));
        search->setText(text);
        QCOMPARE(titles(page), expected);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("clientNoMatch"))->isVisible(), expected.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(page->findChild<QLabel*>(QStringLiteral("clientCount"))->text(),
                     QStringLiteral("%1 de 3 contatos").arg(expected.size()));
    }

    // A card opens its contact's screen; the add button an empty editor; both refetch on return.
    void tapAndAddOpenTheirRoutes()
    {
        ContactListPage* page = openTab<SupplierPage>(HomePage::SuppliersTab);
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);
        m_args->readOnly = true;
        QListView* view = page->listView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(page->model()->index(0)).center());
        QTRY_COMPARE(m_app->navigator()->history().last(), QStringLiteral("/suppliers_info"));
        QCOMPARE(m_args->supplier->id, std::optional<QString>(QStringLiteral("s1")));
        QCOMPARE(m_args->readOnly, std::optional<bool>(false));
        m_server.requests.clear();
        m_app->navigator()->pop();
        QTRY_COMPARE(m_server.requests.size(), 1);

        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("supplierAddButton")), Qt::LeftButton);
        QTRY_COMPARE(m_app->navigator()->history().last(), QStringLiteral("/suppliers_add"));
        QVERIFY(!m_args->supplier);
    }

    // Keys: Down from the search box into the list, Enter opens the contact.
    void keyboardOpensAContact()
    {
        ContactListPage* page = openTab<ClientPage>(HomePage::ClientsTab);
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("clientSearch"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(page->listView(), Qt::Key_Down);
        QTest::keyClick(page->listView(), Qt::Key_Return);
        QTRY_COMPARE(m_app->navigator()->history().last(), QStringLiteral("/client_info"));
        QCOMPARE(m_args->client->id, std::optional<QString>(QStringLiteral("c2")));
    }

private:
    template <class Tab> ContactListPage* openTab(int index)
    {
        auto* home = qobject_cast<HomePage*>(m_app->navigator()->top());
        home->setCurrentIndex(index);
        auto* tab = qobject_cast<Tab*>(home->currentTab());
        return tab;
    }

    static void launchFetch(ContactListPage* page) { launch(page, page->fetch(), "test fetch"); }

    ScriptedResponse listAnswer(const char* key, const QList<ContactRow>& rows) const
    {
        if (m_holdLists)
            return ScriptedResponse{.held = true};
        if (m_listStatus != 200)
            return ScriptedResponse{m_listStatus, "{}"};
        return ScriptedResponse{200, listBody(key, rows)};
    }

    RecordingServer m_server;
    FakeSession m_session;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::unique_ptr<MyApp> m_app;
    ScreenArgumentsPtr m_args;
    QList<ContactRow> m_clients;
    QList<ContactRow> m_suppliers;
    int m_listStatus = 200;
    bool m_holdLists = false;
};

QTEST_MAIN(TestContactScreens)
#include "test_contact_screens.moc"
