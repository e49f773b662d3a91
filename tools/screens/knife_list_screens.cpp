// Pictures of the knife list: vorak-screens KnifeListScreens.

#include "knife_list_fixture.h"
#include "screen_sets.h"

#include "helpers/localization.h"
#include "widgets/modal_layer.h"
#include "widgets/show_modal_dialog.h"

class KnifeListScreens : public QObject, public KnifeListFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startServer(); }
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // The list could not be loaded: the message and the retry button.
    void loadFailed()
    {
        m_listAnswer = ScriptedResponse{500, "{}"};
        open();
        screens::save(m_window.get(), QStringLiteral("knives-load-failed"));
    }

    // The list wide and narrow in both languages, with its menu, the publication
    // dialog, the delete sheet and the print question.
    void list()
    {
        const QString base = m_server.baseUrl();
        m_knives = {
            {"k1", "FX-0001", "Bowie Caçador 10\"", "Caça", "sold", true, base + "/photos/1.jpg"},
            {"k2", "FX-0002", "Faca do Chef Gyuto 240 mm com cabo de ébano e virola de bronze", "Cozinha", "", false,
             base + "/photos/2.jpg"},
            {"k3", "FX-0003", "Tanto Urbano", "Tática", "reserved", false, base + "/photos/3.jpg"},
            {"k4", "FX-0004", "Skinner Clássica", "Caça", "inStock", true},
            {"k5", "FX-0005", "Campeira Gaúcha", "", "collection", false, base + "/photos/5.jpg"},
            {"k6", "FX-0006", "Nessmuk", "Bushcraft", "", true, base + "/photos/6.jpg"},
            {"k7", "FX-0007", "Sax Viking", "", "sold", false},
            {"k8", "FX-0008", "Puukko", "Bushcraft", "", false, base + "/photos/8.jpg"},
        };
        for (int i = 9; i <= 1001; ++i)
            m_knives.append({QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("Modelo %1").arg(i)});
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2);
            for (const int width : {1100, 640}) {
                const QString name = QStringLiteral("knife-list-%1-%2").arg(tag, width > 700 ? "wide" : "narrow");
                KnifePage* page = openHome(width);
                QTest::qWait(600); // thumbnails
                screens::save(m_window.get(), name);
                tick(page, 2);
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                QTest::qWait(100);
                screens::save(m_window.get(), name + QStringLiteral("-menu"));
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                tick(page, 1); // untick the first: one knife, so "Copiar link" shows
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                QTest::qWait(100);
                screens::save(m_window.get(), name + QStringLiteral("-menu-one"));
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                openPublication(page, 0);
                QTest::qWait(300);
                screens::save(m_window.get(), name + QStringLiteral("-publication"));
                closeModal(m_window->findChild<KnifePublicationDialog*>());
                QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                if (width > 700) {
                    chooseAction(page, QStringLiteral("deleteAction"));
                    QTest::qWait(300);
                    screens::save(m_window.get(), name + QStringLiteral("-delete"));
                    QTest::mouseClick(m_window->findChild<ShowModalDialog*>()->cancelButton(), Qt::LeftButton);
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                    chooseAction(page, QStringLiteral("printAction"));
                    QTest::qWait(300);
                    screens::save(m_window.get(), name + QStringLiteral("-print"));
                    closeModal(m_window->findChild<QPushButton*>(QStringLiteral("printNoButton")));
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                }
                m_page = nullptr;
                m_window.reset();
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }
};

SCREEN_SET(KnifeListScreens);

#include "knife_list_screens.moc"
