// Pictures of the knife list: vorak-screens KnifeListScreens.

#include "knife_list_fixture.h"
#include "screen_sets.h"

#include "helpers/localization.h"
#include "views/knifes/knife_filter_bar.h"
#include "views/knifes/knife_summary_view.h"

#include <QComboBox>
#include <QLineEdit>
#include "widgets/modal_layer.h"
#include "widgets/show_modal_dialog.h"

// Every slot runs against a server started once for the set. resetCase runs before each slot and
// endCase after it. m_listAnswer and m_knives set what that server answers.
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
        // An answer of 500 with an empty JSON body makes loading the list fail. open() then shows
        // the message and the retry button.
        m_listAnswer = ScriptedResponse{500, "{}"};
        open();
        screens::save(m_window.get(), QStringLiteral("knives-load-failed"));
    }

    // The list wide and narrow in both languages, with its menu, the publication
    // dialog, the delete sheet and the print question.
    void list()
    {
        // Eight rows vary the class, the status, the flag and the photo. Row k2 has a long name,
        // some rows have an empty class or status, and k4 and k7 have no photo.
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
        // Rows 9 to 1001 add 993 knives with only an id, a code and a model. The code is padded to
        // four digits: 9 gives FX-0009 and 1001 gives FX-1001.
        for (int i = 9; i <= 1001; ++i)
            m_knives.append({QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("Modelo %1").arg(i)});
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2);
            for (const int width : {1100, 640}) {
                // Widths above 700 count as wide. So 1100 gives knife-list-pt-wide and 640 gives
                // knife-list-pt-narrow.
                const QString name = QStringLiteral("knife-list-%1-%2").arg(tag, width > 700 ? "wide" : "narrow");
                KnifePage* page = openHome(width);
                QTest::qWait(600); // thumbnails
                screens::save(m_window.get(), name);
                // The menu is grabbed after tick(page, 2) and again after tick(page, 1). Each
                // toggle click opens the menu, and the next one closes it before the following
                // step.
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
                // After each modal is closed, QTRY_VERIFY waits until no modal is left over the
                // window, so the next grab or click is not hidden behind one that is still
                // closing.
                openPublication(page, 0);
                QTest::qWait(300);
                screens::save(m_window.get(), name + QStringLiteral("-publication"));
                closeModal(m_window->findChild<KnifePublicationDialog*>());
                QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                // The delete sheet and the print question are pictured only in the wide layout.
                if (width > 700) {
                    chooseAction(page, QStringLiteral("deleteAction"));
                    QTest::qWait(300);
                    screens::save(m_window.get(), name + QStringLiteral("-delete"));
                    // Delete is cancelled, so the rows stay unchanged for the print step.
                    QTest::mouseClick(m_window->findChild<ShowModalDialog*>()->cancelButton(), Qt::LeftButton);
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                    chooseAction(page, QStringLiteral("printAction"));
                    QTest::qWait(300);
                    screens::save(m_window.get(), name + QStringLiteral("-print"));
                    closeModal(m_window->findChild<QPushButton*>(QStringLiteral("printNoButton")));
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                }
                // The window is destroyed at the end of each run. m_page, which points into it, is
                // cleared first so nothing dangles when openHome builds the next one.
                m_page = nullptr;
                m_window.reset();
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    // A search and a filter with the totals under the list, and the summary with its charts.
    void filteredWithTotals()
    {
        const QString base = m_server.baseUrl();
        const QStringList suppliers{"Ana Souza", "João Peçanha", "Oficina Ferreira", ""};
        const QStringList classes{"Caça", "Cozinha", "Bushcraft", "Tática"};
        const QStringList statuses{"sold", "inStock", "collection", "inStock", "inStock"};
        const QStringList models{"Bowie Damasco", "Chef Gyuto", "Skinner", "Puukko", "Tanto", "Bowie Caçador"};
        m_knives.clear();
        // Each field is picked by i modulo the size of its list. For i = 1 that gives "Chef Gyuto
        // 1", Cozinha, inStock, João Peçanha, no flag, photo 1.jpg and the amounts 387.5, 77.5 and
        // 655. For i = 60 it gives "Bowie Damasco 60", Caça, sold, Ana Souza, flagged, no photo,
        // 2600, 520 and 3900. Only rows 1 to 8 have photos.
        for (int i = 1; i <= 60; ++i) {
            KnifeRow row{QStringLiteral("k%1").arg(i),
                         QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                         models[i % models.size()] + QStringLiteral(" %1").arg(i),
                         classes[i % classes.size()],
                         statuses[i % statuses.size()],
                         i % 3 == 0,
                         i <= 8 ? base + QStringLiteral("/photos/%1.jpg").arg(i) : QString(),
                         suppliers[i % suppliers.size()],
                         350.0 + 37.5 * i,
                         70.0 + 7.5 * i,
                         600.0 + 55 * i};
            m_knives.append(row);
        }
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString name = QStringLiteral("knife-list-filtered-%1").arg(locale.left(2));
            KnifePage* page = openHome(1100);
            QTest::qWait(600);
            QTest::keyClicks(page->filterBar()->searchBox(), QStringLiteral("bowie"));
            QComboBox* status = page->filterBar()->statusBox();
            // setCurrentIndex does not emit activated, which QComboBox sends only on user
            // interaction. The signal is emitted by hand so the filter bar reacts as if a person
            // had chosen it.
            status->setCurrentIndex(status->findData(QStringLiteral("inStock")));
            emit status->activated(status->currentIndex());
            QTest::qWait(300);
            screens::save(m_window.get(), name);
            page->filterBar()->clear();
            QTest::mouseClick(page->totalsLine()->summaryButton(), Qt::LeftButton);
            QTest::qWait(400);
            screens::save(m_window.get(), name + QStringLiteral("-summary"));
            closeModal(m_window->findChild<KnifeSummaryView*>());
            QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
            // No model, class, supplier or code in the data contains this text, so the picture
            // shows the empty result.
            QTest::keyClicks(page->filterBar()->searchBox(), QStringLiteral("nada disso"));
            QTest::qWait(100);
            screens::save(m_window.get(), name + QStringLiteral("-nothing"));
            // The same window is narrowed. "damasco" matches only the Bowie Damasco rows, those
            // with i divisible by 6, which makes ten rows.
            m_window->resize(640, m_window->height());
            page->filterBar()->clear();
            QTest::keyClicks(page->filterBar()->searchBox(), QStringLiteral("damasco"));
            QTest::qWait(300);
            screens::save(m_window.get(), name + QStringLiteral("-narrow"));
            // The window is destroyed at the end of each locale's run, with m_page cleared first
            // as in list().
            m_page = nullptr;
            m_window.reset();
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }
};

SCREEN_SET(KnifeListScreens);

#include "knife_list_screens.moc"
