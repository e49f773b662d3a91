// Pictures of "Minha Loja": empty, filled with a logo and a banner, with the
// checks failed, and with the city suggestions open.

#include "screen_sets.h"

#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "store_test_support.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "views/store/store_profile_page.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

QByteArray drawn(QSize size, const QColor& from, const QColor& to, const QString& text)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(size.height() / 4);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    return pngBytes(image);
}

} // namespace

class StoreScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_backend.server.baseUrl().toUtf8());
        qputenv("VORAK_IBGE_URL", m_backend.server.baseUrl().toUtf8());
        const auto base = m_backend.server.script;
        m_backend.server.script = [base](const RecordedRequest& r) {
            if (r.path.startsWith(QLatin1String("/pictures/logo")))
                return ScriptedResponse{
                    200, drawn({512, 512}, QColor(0x8C, 0x48, 0x5D), QColor(0x24, 0x0F, 0x14), "CA"), "image/png"};
            if (r.path.startsWith(QLatin1String("/pictures/banner")))
                return ScriptedResponse{
                    200, drawn({1200, 400}, QColor(0x37, 0x47, 0x4F), QColor(0xBE, 0xA3, 0x88), "Facas artesanais"),
                    "image/png"};
            return base(r);
        };
    }

    void store()
    {
        GuiTestEnvironment env;
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            for (const int width : {1100, 560}) {
                const QString name = QStringLiteral("%1-%2").arg(locale.left(2), width > 700 ? "wide" : "narrow");
                MyApp app;
                ScreenArgumentsPtr args = showHomeSignedIn(app);
                app.resize(width, 900);
                m_backend.profile.reset();
                app.navigator()->open(QStringLiteral("/storeProfile"), args);
                QTest::qWait(400);
                screens::save(&app, QStringLiteral("store-empty-") + name);
                auto* page = qobject_cast<StoreProfilePage*>(app.navigator()->top());
                page->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
                QTest::qWait(300);
                screens::save(&app, QStringLiteral("store-invalid-") + name);
                app.navigator()->pop();

                const QString pictures = m_backend.server.baseUrl() + QStringLiteral("/pictures/");
                m_backend.profile = Json{{"id", "p1"},
                                         {"storeName", "Cutelaria Ávila"},
                                         {"slug", "cutelaria-avila"},
                                         {"description", "Facas artesanais forjadas à mão em aço carbono, com cabos "
                                                         "de madeiras brasileiras."},
                                         {"whatsapp", "5511987654321"},
                                         {"instagram", "instagram.com/cutelaria.avila"},
                                         {"facebook", "facebook.com/cutelariaavila"},
                                         {"website", "https://cutelariaavila.com.br"},
                                         {"state", "SP"},
                                         {"city", "Santos"},
                                         {"isActive", true},
                                         {"logo", (pictures + "logo.png").toStdString()},
                                         {"banner", (pictures + "banner.png").toStdString()}};
                app.navigator()->open(QStringLiteral("/storeProfile"), args);
                QTest::qWait(600);
                screens::save(&app, QStringLiteral("store-filled-") + name);
                page = qobject_cast<StoreProfilePage*>(app.navigator()->top());
                page->findChild<QScrollArea*>(QStringLiteral("formScroll"))->verticalScrollBar()->setValue(10000);
                QTest::qWait(100);
                screens::save(&app, QStringLiteral("store-filled-bottom-") + name);
                QLineEdit* city = page->field(StoreProfilePage::Text::City)->lineEdit();
                city->setFocus();
                city->selectAll();
                QTest::keyClick(city, Qt::Key_Backspace);
                QTest::keyClicks(city, QStringLiteral("sa"));
                QTest::qWait(200);
                // The suggestions are a window of their own.
                QPixmap shot = app.grab();
                QWidget* popup = page->cityCompleter()->popup();
                if (popup->isVisible()) {
                    QPainter painter(&shot);
                    painter.drawPixmap(app.mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
                }
                shot.save(screens::folder() + QStringLiteral("/store-city-suggestions-") + name +
                          QStringLiteral(".png"));

                m_backend.citiesStatus = 500;
                app.navigator()->pop();
                app.navigator()->open(QStringLiteral("/storeProfile"), args);
                QTest::qWait(600);
                page = qobject_cast<StoreProfilePage*>(app.navigator()->top());
                page->findChild<QScrollArea*>(QStringLiteral("formScroll"))->verticalScrollBar()->setValue(10000);
                QTest::qWait(100);
                screens::save(&app, QStringLiteral("store-cities-failed-") + name);
                m_backend.citiesStatus = 200;
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

private:
    StoreBackend m_backend;
    FakeSession m_session;
};

SCREEN_SET(StoreScreens);
#include "store_screens.moc"
