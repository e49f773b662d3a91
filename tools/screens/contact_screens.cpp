// Pictures of the client and supplier screens.

#include "screen_sets.h"

#include "contact_test_support.h"
#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "models/client.h"
#include "models/supplier.h"
#include "views/contacts/contact_add_page.h"
#include "views/contacts/contact_list_page.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "views/home_page.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

QByteArray portrait(int n)
{
    QImage image(300, 300, QImage::Format_RGB32);
    const QColor colours[] = {QColor(0x8C, 0x48, 0x5D), QColor(0x37, 0x47, 0x4F), QColor(0xBE, 0xA3, 0x88)};
    image.fill(colours[n % 3]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF5, 0xE6, 0xD8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(150, 120), 60, 60);
    p.drawEllipse(QRectF(60, 200, 180, 160));
    p.end();
    return pngBytes(image);
}

} // namespace

class ContactScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        const QString base = m_server.baseUrl();
        m_clients = {{"c1", "Ana", "Souza", "ana@faca.com.br", "529.982.247-25", "São Paulo", base + "/photos/0.png"},
                     {"c2", "Bruno", "Carvalho", "", "", "Curitiba"},
                     {"c3", "Cutelaria", "Ribeirão Ltda.", "contato@cutelariaribeirao.com.br", "", "Ribeirão Preto",
                      base + "/photos/1.png"},
                     {"c4", "Daniela", "Moreira de Albuquerque Cavalcanti", "daniela.cavalcanti@exemplo.com", "",
                      "Recife", base + "/photos/2.png"}};
        for (int i = 5; i <= 40; ++i)
            m_clients.append({QStringLiteral("c%1").arg(i), QStringLiteral("Cliente"), QString::number(i),
                              QStringLiteral("cliente%1@exemplo.com").arg(i)});
        m_suppliers = {{"s1", "João", "Ferreira", "joao@aco.com", "", "Itu", base + "/photos/1.png"},
                       {"s2", "Aços", "Brasil", "", "", "Sorocaba"}};
        m_server.script = [this](const RecordedRequest& r) {
            if (r.path.startsWith(QStringLiteral("/photos/")))
                return ScriptedResponse{200, portrait(r.path.mid(8, 1).toInt()), "image/png"};
            if (r.path == QStringLiteral("/clients/u1"))
                return ScriptedResponse{200, listBody("clients", m_clients)};
            if (r.path == QStringLiteral("/suppliers/u1"))
                return ScriptedResponse{200, listBody("suppliers", m_suppliers)};
            return ScriptedResponse{404, "{}"};
        };
    }

    void lists()
    {
        GuiTestEnvironment env;
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            for (const int width : {1100, 560}) {
                MyApp app;
                showHomeSignedIn(app);
                app.resize(width, 820);
                auto* home = qobject_cast<HomePage*>(app.navigator()->top());
                const QString name =
                    QStringLiteral("contacts-%1-%2").arg(locale.left(2), width > 700 ? "wide" : "narrow");
                home->setCurrentIndex(HomePage::ClientsTab);
                QTest::qWait(700);
                screens::save(&app, name + QStringLiteral("-clients"));
                home->currentTab()
                    ->findChild<QLineEdit*>(QStringLiteral("clientSearch"))
                    ->setText(QStringLiteral("ribeirao"));
                QTest::qWait(100);
                screens::save(&app, name + QStringLiteral("-clients-search"));
                home->setCurrentIndex(HomePage::SuppliersTab);
                QTest::qWait(700);
                screens::save(&app, name + QStringLiteral("-suppliers"));
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    void editorsAndDetails()
    {
        GuiTestEnvironment env;
        const QString base = m_server.baseUrl();
        auto client = std::make_shared<Client>();
        client->id = QStringLiteral("c1");
        client->firstName = QStringLiteral("Ana");
        client->lastName = QStringLiteral("Souza");
        client->documentType = QStringLiteral("CPF");
        client->documentNumber = QStringLiteral("529.982.247-25");
        client->email = QStringLiteral("ana@faca.com.br");
        client->phone = QStringLiteral("(11) 3333-4444");
        client->mobile = QStringLiteral("(11) 98888-7777");
        client->postalCode = QStringLiteral("01310-100");
        client->street = QStringLiteral("Avenida Paulista");
        client->number = QStringLiteral("1000");
        client->neighborhood = QStringLiteral("Bela Vista");
        client->city = QStringLiteral("São Paulo");
        client->state = QStringLiteral("SP");
        client->country = QStringLiteral("Brasil");
        client->notes = QStringLiteral("Prefere facas de cozinha com cabo de madeira.");
        client->photo = base + QStringLiteral("/photos/0.png");
        auto supplier = std::make_shared<Supplier>();
        supplier->firstName = QStringLiteral("Aços");
        supplier->lastName = QStringLiteral("Brasil");
        supplier->documentType = QStringLiteral("CNPJ");
        supplier->documentNumber = QStringLiteral("11.222.333/0001-81");
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            for (const int width : {1100, 560}) {
                MyApp app;
                ScreenArgumentsPtr args = showHomeSignedIn(app);
                app.resize(width, 900);
                const QString name = QStringLiteral("%1-%2").arg(locale.left(2), width > 700 ? "wide" : "narrow");
                const auto shoot = [&](const QString& route, const QString& picture) {
                    app.navigator()->open(route, args);
                    QTest::qWait(500);
                    screens::save(&app, picture + QStringLiteral("-") + name);
                };
                args->client = client;
                shoot(QStringLiteral("/client_info"), QStringLiteral("client-info"));
                shoot(QStringLiteral("/client_add"), QStringLiteral("client-edit"));
                args->client.reset();
                shoot(QStringLiteral("/client_add"), QStringLiteral("client-add"));
                app.navigator()->top()->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
                QTest::qWait(300);
                screens::save(&app, QStringLiteral("client-add-invalid-") + name);
                args->supplier = supplier;
                args->readOnly = false;
                shoot(QStringLiteral("/suppliers_info"), QStringLiteral("supplier-info"));
                args->readOnly = true;
                shoot(QStringLiteral("/suppliers_info"), QStringLiteral("supplier-info-readonly"));
                shoot(QStringLiteral("/suppliers_add"), QStringLiteral("supplier-edit"));
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

private:
    RecordingServer m_server;
    FakeSession m_session;
    QList<ContactRow> m_clients;
    QList<ContactRow> m_suppliers;
};

SCREEN_SET(ContactScreens);
#include "contact_screens.moc"
