// Clients and suppliers: the list tabs, against a recording server.

#include "contact_test_support.h"
#include "coro_test.h"
#include "fake_documents.h"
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
#include "views/clients/client_add_page.h"
#include "views/clients/client_info_page.h"
#include "views/clients/client_page.h"
#include "views/contacts/round_picture.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/row_text.h"
#include "views/home_page.h"
#include "views/suppliers/supplier_add_page.h"
#include "views/suppliers/supplier_info_page.h"
#include "views/suppliers/supplier_page.h"
#include "widgets/snackbar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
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

using Field = ContactForm::Field;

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
        m_photoStatus = 200;
        m_writeStatus = 200;
        m_writeBody = "{\"message\": \"ok\"}";
        m_picker = std::make_shared<ScriptedFilePicker>();
        m_env->registry.provide<FilePicker>(m_picker);
        m_server.script = [this](const RecordedRequest& r) {
            if (r.method == "GET" && r.path == QStringLiteral("/clients/u1"))
                return listAnswer("clients", m_clients);
            if (r.method == "GET" && r.path == QStringLiteral("/suppliers/u1"))
                return listAnswer("suppliers", m_suppliers);
            if (r.path.startsWith(QStringLiteral("/photos/")))
                return m_photoStatus == 200 ? ScriptedResponse{200, pictureBytes(Qt::darkGreen), "image/png"}
                                            : ScriptedResponse{m_photoStatus, "{}"};
            if (r.method != "GET")
                return ScriptedResponse{m_writeStatus, m_writeBody};
            return ScriptedResponse{404, "{}"};
        };
        m_app = std::make_unique<MyApp>();
        m_args = showHomeSignedIn(*m_app);
    }

    void cleanup()
    {
        ProgressOverlay::dismiss();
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
        // A first answer slower than a second: the screen says what it waits for.
        QTRY_COMPARE_WITH_TIMEOUT(page->body(), ContactListPage::Body::Loading, 3000);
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

    // The contacts the search shows, as a spreadsheet where the user chose.
    void exportWritesTheShownContacts()
    {
        QTemporaryDir dir;
        auto saving = std::make_shared<SavingSelector>();
        saving->answer = dir.filePath(QStringLiteral("clientes.csv"));
        m_env->registry.provide<FileSelector>(saving);
        ContactListPage* page = openTab<ClientPage>(HomePage::ClientsTab);
        QTRY_COMPARE(page->body(), ContactListPage::Body::List);
        page->findChild<QLineEdit*>(QStringLiteral("clientSearch"))->setText(QStringLiteral("curitiba"));
        page->findChild<QPushButton*>(QStringLiteral("clientExport"))->click();
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Planilha salva"));
        QCOMPARE(saving->suggested, QStringLiteral("clientes.csv"));
        QFile file(*saving->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2); // the header and Bruno of Curitiba
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Bruno;")));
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

    // ---------------------------------------------------------------- editors

    // Nothing is checked while typing; on save only the two names fail an empty form.
    void emptyFormFailsOnTheNamesAndSendsNothing()
    {
        auto* editor = openPage<ClientAddPage>(QStringLiteral("/client_add"));
        QTRY_VERIFY(!editor->isLoading());
        QTest::keyClicks(editor->field(Field::Website)->lineEdit(), QStringLiteral("a.com"));
        QVERIFY(!editor->field(Field::Website)->hasError());
        clickSave(editor);
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("Verifique os campos destacados"));
        QStringList failing;
        for (const ContactForm::FieldLayout& layout : ContactForm::fields(ContactForm::Twin::Client)) {
            if (editor->field(layout.field)->hasError())
                failing << ContactForm::fieldName(layout.field);
        }
        QCOMPARE(failing, (QStringList{"firstName", "lastName", "website"}));
        QCOMPARE(editor->field(Field::Website)->errorText(), QStringLiteral("Informe um site válido"));
        QVERIFY(writes().isEmpty());
    }

    // Choosing a type clears the number and puts its own mask and check in force.
    void documentTypeSwitchesMaskAndCheck()
    {
        auto* editor = openPage<ClientAddPage>(QStringLiteral("/client_add"));
        CustomTextFormField* number = editor->field(Field::DocumentNumber);
        QCOMPARE(number->label(), QStringLiteral("CPF"));
        QTest::keyClicks(number->lineEdit(), QStringLiteral("5299822472"));
        QCOMPARE(number->text(), QStringLiteral("529.982.247-2"));
        QVERIFY(!number->validate());
        QCOMPARE(number->errorText(), QStringLiteral("[Campo Inválido, CPF inválido]"));

        QComboBox* type = editor->documentTypeChoice()->comboBox();
        QCOMPARE(type->currentText(), i18n(QStringLiteral("document")));
        chooseEntry(type, 1);
        QVERIFY(number->text().isEmpty());
        QCOMPARE(number->label(), i18n(QStringLiteral("legalDocument")));
        QTest::keyClicks(number->lineEdit(), QStringLiteral("11222333000181"));
        QCOMPARE(number->text(), QStringLiteral("11.222.333/0001-81"));
        QVERIFY(number->validate());
    }

    // An older record's type: the CNPJ rules, and no choice shown.
    void unknownDocumentTypeOpensWithTheCnpjMask()
    {
        auto supplier = std::make_shared<Supplier>();
        supplier->id = QStringLiteral("s7");
        supplier->authUser = m_args->authUser;
        supplier->firstName = QStringLiteral("Aços");
        supplier->documentType = QStringLiteral("RG");
        m_args->supplier = supplier;
        auto* editor = openPage<SupplierAddPage>(QStringLiteral("/suppliers_add"));
        QTRY_VERIFY(!editor->isLoading());
        QCOMPARE(editor->documentTypeChoice()->comboBox()->currentIndex(), -1);
        QCOMPARE(editor->documentTypeChoice()->comboBox()->itemText(0), QStringLiteral("CPF"));
        QTest::keyClicks(editor->field(Field::DocumentNumber)->lineEdit(), QStringLiteral("11222333000181"));
        QCOMPARE(editor->field(Field::DocumentNumber)->text(), QStringLiteral("11.222.333/0001-81"));
    }

    // Saving an edited client resends the fetched picture, "id" first, then goes home to the client tab.
    void editAndSaveResendsThePicture()
    {
        auto client = std::make_shared<Client>();
        client->id = QStringLiteral("c1");
        client->authUser = m_args->authUser;
        client->firstName = QStringLiteral("Ana");
        client->lastName = QStringLiteral("Souza");
        client->documentType = QStringLiteral("CPF");
        client->photo = m_server.baseUrl() + QStringLiteral("/photos/c1.png");
        m_args->client = client;
        auto* editor = openPage<ClientAddPage>(QStringLiteral("/client_add"));
        QTRY_VERIFY(!editor->isLoading());
        QVERIFY(editor->pictureButton()->hasPicture());
        QCOMPARE(editor->field(Field::FirstName)->text(), QStringLiteral("Ana"));
        clickSave(editor);
        QTRY_COMPARE(writes().size(), 1);
        const RecordedRequest put = writes().first();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.path, QStringLiteral("/clients/u1"));
        const Json body = Json::parse(put.body.toStdString());
        QCOMPARE(QString::fromStdString(body.begin().key()), QStringLiteral("id"));
        QCOMPARE(body.size(), 22u);
        const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(body["photo"].get<std::string>()));
        QVERIFY(!QImage::fromData(jpeg, "JPG").isNull());
        QCOMPARE(QString::fromStdString(body["lastName"].get<std::string>()), QStringLiteral("Souza"));
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QString()); // empty text, not null
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        QCOMPARE(m_args->tabIndex, std::optional<int>(0));
        QVERIFY(!m_args->client);
    }

    // A stored picture that could not be fetched is not dropped unasked: the
    // editor says so, offers another try, and asks before saving without it.
    void unloadedPictureIsNotDroppedUnasked()
    {
        m_photoStatus = 503;
        auto client = std::make_shared<Client>();
        client->id = QStringLiteral("c1");
        client->authUser = m_args->authUser;
        client->firstName = QStringLiteral("Ana");
        client->lastName = QStringLiteral("Souza");
        client->photo = m_server.baseUrl() + QStringLiteral("/photos/c1.png");
        m_args->client = client;
        auto* editor = openPage<ClientAddPage>(QStringLiteral("/client_add"));
        QTRY_VERIFY(!editor->isLoading());
        QVERIFY(editor->isPictureMissing());
        QVERIFY(editor->initError().has_value());
        QVERIFY(editor->findChild<QWidget*>(QStringLiteral("initErrorBanner"))->isVisible());

        const auto answerSheet = [editor](const char* button) {
            QTRY_COMPARE(ModalLayer::openOver(editor).size(), 1);
            ModalLayer::openOver(editor).first()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        };
        clickSave(editor);
        answerSheet("cancelButton");
        QTRY_VERIFY(ModalLayer::openOver(editor).isEmpty());
        QVERIFY(writes().isEmpty());

        // Another try that works brings the picture back; nothing is asked then.
        m_photoStatus = 200;
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
        QTRY_VERIFY(editor->pictureButton()->hasPicture());
        QVERIFY(!editor->isPictureMissing());
        clickSave(editor);
        QTRY_COMPARE(writes().size(), 1);
        QVERIFY(Json::parse(writes().first().body.toStdString())["photo"].is_string());
    }

    // Confirmed, the save goes on without the picture.
    void savingWithoutTheUnloadedPictureWhenConfirmed()
    {
        m_photoStatus = 404;
        auto supplier = std::make_shared<Supplier>();
        supplier->id = QStringLiteral("s1");
        supplier->authUser = m_args->authUser;
        supplier->firstName = QStringLiteral("Aços");
        supplier->lastName = QStringLiteral("Brasil");
        supplier->photo = m_server.baseUrl() + QStringLiteral("/photos/s1.png");
        m_args->supplier = supplier;
        m_args->isEdit = true;
        auto* editor = openPage<SupplierAddPage>(QStringLiteral("/suppliers_add"));
        QTRY_VERIFY(!editor->isLoading());
        clickSave(editor);
        QTRY_COMPARE(ModalLayer::openOver(editor).size(), 1);
        ModalLayer::openOver(editor).first()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        QTRY_COMPARE(writes().size(), 1);
        QVERIFY(Json::parse(writes().first().body.toStdString())["photo"].is_null());
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
    }

    // A refused or failed save keeps the editor and every input, and says so.
    void refusedSaveKeepsTheEditor_data()
    {
        QTest::addColumn<int>("status");
        // clang-format off
        QTest::newRow("refused") << 422;
        QTest::newRow("server error") << 500;
        // clang-format on
    }
    void refusedSaveKeepsTheEditor()
    {
        QFETCH(int, status);
        m_writeStatus = status;
        auto* editor = openPage<SupplierAddPage>(QStringLiteral("/suppliers_add"));
        QTRY_VERIFY(!editor->isLoading());
        QTest::keyClicks(editor->field(Field::FirstName)->lineEdit(), QStringLiteral("Nova"));
        QTest::keyClicks(editor->field(Field::LastName)->lineEdit(), QStringLiteral("Forja"));
        clickSave(editor);
        QTRY_COMPARE(writes().size(), 1);
        QTRY_COMPARE(ProgressOverlay::text(), i18n(QStringLiteral("contactSaveFailed")));
        QCOMPARE(m_app->navigator()->top(), editor);
        QCOMPARE(editor->field(Field::LastName)->text(), QStringLiteral("Forja"));
        QVERIFY(!editor->isBusy());
    }

    // Opened to add one on the spot, the supplier editor hands the stored supplier back.
    void newSupplierComesBackToTheOpener()
    {
        m_args->isEdit = false;
        m_writeBody = R"({"supplier": {"_id": {"$oid": "s9"}, "firstName": "Nova", "lastName": "Forja"}})";
        auto picked = std::make_shared<Outcome<std::any>>();
        detail::capture(m_app->navigator()->push(QStringLiteral("/suppliers_add"), m_args), picked);
        auto* editor = qobject_cast<SupplierAddPage*>(m_app->navigator()->top());
        QVERIFY(editor);
        QTRY_VERIFY(!editor->isLoading());
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("forja.png"));
        QImage(60, 40, QImage::Format_RGB32).save(photo);
        m_picker->answers = {{photo}};
        QTest::mouseClick(editor->pictureButton(), Qt::LeftButton);
        QTRY_VERIFY(editor->pictureButton()->hasPicture());
        QTest::keyClicks(editor->field(Field::FirstName)->lineEdit(), QStringLiteral("Nova"));
        QTest::keyClicks(editor->field(Field::LastName)->lineEdit(), QStringLiteral("Forja"));
        clickSave(editor);
        QTRY_VERIFY(picked->done);
        QCOMPARE(writes().first().method, QByteArray("POST"));
        const Json body = Json::parse(writes().first().body.toStdString());
        QCOMPARE(body.size(), 21u);
        QVERIFY(body["photo"].is_string());
        QCOMPARE(m_args->supplier->id, std::optional<QString>(QStringLiteral("s9")));
        QCOMPARE(m_args->tabIndex, std::optional<int>(2));
        QCOMPARE(m_app->navigator()->history(), QStringList{"/home"});
    }

    // ---------------------------------------------------------------- detail screens

    void detailRowsAndDocumentLabel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        // clang-format off
        QTest::newRow("CPF") << "CPF" << "CPF: ";
        QTest::newRow("CNPJ") << "CNPJ" << "CNPJ: ";
        QTest::newRow("other") << "RG" << "CPF/CNPJ: ";
        QTest::newRow("none") << "" << "CPF/CNPJ: ";
        // clang-format on
    }
    void detailRowsAndDocumentLabel()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        auto client = std::make_shared<Client>();
        client->firstName = QStringLiteral("Ana");
        client->lastName = QString();
        if (!type.isEmpty())
            client->documentType = type;
        client->documentNumber = QStringLiteral("529.982.247-25");
        m_args->client = client;
        auto* info = openPage<ClientInfoPage>(QStringLiteral("/client_info"));
        const auto row = [info](const char* name) { return info->findChild<RowText*>(QString::fromLatin1(name)); };
        QCOMPARE(row("documentNumberRow")->label(), label);
        QCOMPARE(row("firstNameRow")->shownValue(), QStringLiteral("Ana"));
        QVERIFY(row("lastNameRow")->isValueMissing());
        QCOMPARE(row("lastNameRow")->shownValue(), QStringLiteral("Ø"));
        QVERIFY(!info->picture()->hasPicture());
        QVERIFY(info->actionsShown());
    }

    void supplierActionsFollowReadOnly_data()
    {
        QTest::addColumn<bool>("readOnly");
        // clang-format off
        QTest::newRow("from a knife") << true;
        QTest::newRow("from the list") << false;
        // clang-format on
    }
    void supplierActionsFollowReadOnly()
    {
        QFETCH(bool, readOnly);
        m_args->supplier = std::make_shared<Supplier>();
        m_args->readOnly = readOnly;
        auto* info = openPage<SupplierInfoPage>(QStringLiteral("/suppliers_info"));
        QCOMPARE(info->actionsShown(), !readOnly);
    }

    // Cancel sends nothing; a refused deletion keeps the screen; a stored one closes it.
    void deleteConfirmRefuseAndSucceed()
    {
        auto client = std::make_shared<Client>();
        client->id = QStringLiteral("c1");
        client->authUser = m_args->authUser;
        m_args->client = client;
        auto* info = openPage<ClientInfoPage>(QStringLiteral("/client_info"));
        QPointer<ClientInfoPage> guard(info);
        const auto answerSheet = [info](const char* button) {
            QTest::mouseClick(info->actionMenu()->toggleButton(), Qt::LeftButton);
            QTest::mouseClick(info->actionMenu()->entryButton(QStringLiteral("deleteAction")), Qt::LeftButton);
            QTRY_COMPARE(ModalLayer::openOver(info).size(), 1);
            ModalLayer::openOver(info).first()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        };
        answerSheet("cancelButton");
        QTRY_VERIFY(ModalLayer::openOver(info).isEmpty());
        QVERIFY(writes().isEmpty());

        m_writeStatus = 500;
        answerSheet("confirmButton");
        QTRY_COMPARE(writes().size(), 1);
        QTRY_COMPARE(Snackbar::currentText(info), i18n(QStringLiteral("contactDeleteFailed")));
        QCOMPARE(m_app->navigator()->top(), info);

        m_writeStatus = 200;
        answerSheet("confirmButton");
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        const RecordedRequest last = writes().last();
        QCOMPARE(last.method, QByteArray("DELETE"));
        QCOMPARE(last.path, QStringLiteral("/clients/u1"));
        QCOMPARE(last.body, QByteArray(R"({"id":"c1"})"));
    }

private:
    template <class Tab> ContactListPage* openTab(int index)
    {
        auto* home = qobject_cast<HomePage*>(m_app->navigator()->top());
        home->setCurrentIndex(index);
        auto* tab = qobject_cast<Tab*>(home->currentTab());
        return tab;
    }

    template <class P> P* openPage(const QString& route)
    {
        m_app->navigator()->open(route, m_args);
        auto* page = qobject_cast<P*>(m_app->navigator()->top());
        return page;
    }

    static void clickSave(QWidget* editor)
    {
        editor->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
    }

    static void chooseEntry(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    QList<RecordedRequest> writes() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_server.requests) {
            if (request.method != "GET")
                found << request;
        }
        return found;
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
    int m_photoStatus = 200;
    int m_writeStatus = 200;
    QByteArray m_writeBody;
    std::shared_ptr<ScriptedFilePicker> m_picker;
};

QTEST_MAIN(TestContactScreens)
#include "test_contact_screens.moc"
