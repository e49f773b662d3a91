// Pictures of the client and supplier screens.

#include "screen_sets.h"

#include "contact_test_support.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "views/contacts/contact_list_page.h"
#include "views/home_page.h"

#include <QBuffer>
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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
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
                const QString name = QStringLiteral("contacts-%1-%2").arg(locale.left(2), width > 700 ? "wide" : "narrow");
                home->setCurrentIndex(HomePage::ClientsTab);
                QTest::qWait(700);
                screens::save(&app, name + QStringLiteral("-clients"));
                home->currentTab()->findChild<QLineEdit*>(QStringLiteral("clientSearch"))->setText(QStringLiteral("ribeirao"));
                QTest::qWait(100);
                screens::save(&app, name + QStringLiteral("-clients-search"));
                home->setCurrentIndex(HomePage::SuppliersTab);
                QTest::qWait(700);
                screens::save(&app, name + QStringLiteral("-suppliers"));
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
