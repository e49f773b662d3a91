// The shape every record editor shares, on a small editor of its own: the
// start sequence with its banner and retry, validate-then-save behind the
// overlay, and what a failed save leaves on screen.

#include "gui_test_app.h"

#include "main/my_app.h"
#include "router/navigator.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/progress_overlay.h"
#include "widgets/record_editor_page.h"
#include "widgets/snackbar.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// What the sample editor does, set by each case before the editor opens.
struct Script
{
    bool loadFails = false;
    bool valid = true;
    QString saveError;
    int loads = 0;
    int saves = 0;
    bool overlayWhileSaving = false;
};
Script script;

class SampleEditor : public RecordEditorPage
{
public:
    explicit SampleEditor(ScreenArgumentsPtr arguments)
        : RecordEditorPage(std::move(arguments), QStringLiteral("knifeAdd"), QStringLiteral("save"))
    {
        setObjectName(QStringLiteral("SampleEditor"));
        formLayout()->addWidget(new QLabel(QStringLiteral("a field"), formBody()));
        redraw();
        startLoading();
    }

protected:
    QCoro::Task<> loadRecord() override
    {
        ++script.loads;
        co_await QCoro::sleepFor(1ms);
        if (script.loadFails)
            throw std::runtime_error("offline");
    }
    bool validateForm() override { return script.valid; }
    QCoro::Task<> saveRecord(BusyScope&) override
    {
        ++script.saves;
        script.overlayWhileSaving = ProgressOverlay::mode() == ProgressOverlay::Mode::Progress;
        co_await QCoro::sleepFor(1ms);
        if (!script.saveError.isEmpty())
            throw std::runtime_error(script.saveError.toStdString());
    }
};

} // namespace

class TestRecordEditorPage : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        script = Script{};
        m_env = std::make_unique<GuiTestEnvironment>();
        m_app = std::make_unique<MyApp>(nullptr, [](const RouteSettings& settings) -> Page* {
            const auto* arguments = std::any_cast<ScreenArgumentsPtr>(&settings.arguments);
            return new SampleEditor(arguments ? *arguments : nullptr);
        });
        m_app->resize(600, 600);
        m_app->show();
    }

    void cleanup()
    {
        m_app.reset();
        m_env.reset();
    }

    void aFailedStartShowsTheFormUnderABannerAndTriesAgain()
    {
        script.loadFails = true;
        SampleEditor* editor = open();
        QVERIFY(editor->isLoading());
        QTRY_VERIFY(!editor->isLoading());
        QCOMPARE(editor->initError(), std::optional<QString>(QStringLiteral("offline")));
        auto* banner = editor->findChild<QWidget*>(QStringLiteral("initErrorBanner"));
        QVERIFY(banner->isVisible());
        QVERIFY(editor->findChild<QScrollArea*>(QStringLiteral("formScroll"))->isVisible());

        script.loadFails = false;
        const int loads = script.loads;
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
        QVERIFY(editor->isLoading());
        QTRY_VERIFY(!editor->isLoading());
        QVERIFY(!editor->initError());
        QVERIFY(!banner->isVisible());
        QCOMPARE(script.loads, loads + 1);
    }

    void saveValidatesThenSavesBehindTheOverlay_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("saveError");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QString>("message"); // under the button and in the snack bar; empty: none
        QTest::newRow("a check fails") << false << "" << 0 << "Verifique os campos destacados";
        QTest::newRow("the save throws") << true << "boom" << 1 << "Erro: boom";
        QTest::newRow("saved") << true << "" << 1 << "";
    }
    void saveValidatesThenSavesBehindTheOverlay()
    {
        QFETCH(bool, valid);
        QFETCH(QString, saveError);
        QFETCH(int, saves);
        QFETCH(QString, message);
        script.valid = valid;
        script.saveError = saveError;
        SampleEditor* editor = open();
        QTRY_VERIFY(!editor->isLoading());
        editor->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(script.saves, saves);
        QCOMPARE(script.overlayWhileSaving, saves > 0);
        QVERIFY(ProgressOverlay::mode() != ProgressOverlay::Mode::Progress);
        auto* shown = editor->findChild<QLabel*>(QStringLiteral("saveMessage"));
        QCOMPARE(shown->isVisible(), !message.isEmpty());
        QCOMPARE(shown->text(), message);
        if (!message.isEmpty())
            QCOMPARE(Snackbar::currentText(editor), message);
    }

private:
    SampleEditor* open()
    {
        m_app->navigator()->replaceAll(QStringLiteral("/sample"), std::make_shared<ScreenArguments>());
        return dynamic_cast<SampleEditor*>(m_app->navigator()->top());
    }

    std::unique_ptr<GuiTestEnvironment> m_env;
    std::unique_ptr<MyApp> m_app;
};

QTEST_MAIN(TestRecordEditorPage)
#include "test_record_editor_page.moc"
