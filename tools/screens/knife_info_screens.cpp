// Pictures of the knife detail screen: vorak-screens KnifeInfoScreens.

#include "knife_info_fixture.h"
#include "screen_sets.h"

#include "helpers/localization.h"
#include "views/knifes/knife_action_menu.h"
#include "widgets/modal_layer.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Every slot runs against a server started once for the whole set. resetCase runs before each slot
// and endCase runs after it.
class KnifeInfoScreens : public QObject, public KnifeInfoFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startServer(); }
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // The screen wide and narrow in both languages, with its menu, the delete
    // sheet and the print question.
    void detail()
    {
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            for (const int width : {1280, 600}) {
                // Navigation is reset to /home on each of the four runs, so the detail page always
                // opens over the same history.
                m_app->navigator()->replaceAll(QStringLiteral("/home"), m_args);
                KnifeInfoPage* info = openInfo(fullKnife());
                m_app->resize(width, 900);
                QTest::qWait(300);
                const QString name = QStringLiteral("info-%1-%2").arg(locale).arg(width);
                screens::save(m_app.get(), name);
                // Three pictures per run, each with its modal opened first: the action menu, the
                // delete sheet chosen from it, and the print question. The first open modal is
                // closed each time so the next grab shows only one.
                QTest::mouseClick(info->actionMenu()->toggleButton(), Qt::LeftButton);
                QTest::qWait(50);
                screens::save(m_app.get(), name + QStringLiteral("-menu"));
                QTest::mouseClick(info->actionMenu()->entryButton(QStringLiteral("deleteAction")), Qt::LeftButton);
                QTest::qWait(300);
                screens::save(m_app.get(), name + QStringLiteral("-delete"));
                ModalLayer::openOver(info).first()->close();
                QTest::mouseClick(info->findChild<QToolButton*>(QStringLiteral("printButton")), Qt::LeftButton);
                QTest::qWait(300);
                screens::save(m_app.get(), name + QStringLiteral("-print"));
                ModalLayer::openOver(info).first()->close();
                QTest::qWait(50);
            }
        }
        // The loops end on en_US, so pt_BR is set again for whatever runs next in this process.
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }
};

SCREEN_SET(KnifeInfoScreens);

#include "knife_info_screens.moc"
