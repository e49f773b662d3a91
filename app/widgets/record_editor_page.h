#pragma once

#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>

#include <optional>

class AppBar;
class CustomElevatedButton;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// What every record editor shares: a loading view while the start sequence
// runs, then the form in a scroll area under a "could not load" banner with a
// retry, and a save button kept in sight under the form that validates, then
// saves behind the busy overlay. A subclass builds its fields into
// formLayout(), fills them in loadRecord() and sends them in saveRecord().
class RecordEditorPage : public Page
{
    Q_OBJECT
public:
    // The app bar's title and the save button's label, as translation keys.
    RecordEditorPage(ScreenArgumentsPtr arguments, QString titleKey, QString saveKey, QWidget* parent = nullptr);
    ~RecordEditorPage() override;

    bool isLoading() const { return m_loading; }
    std::optional<QString> initError() const { return m_initError; }
    bool isBusy() const { return m_busy.isOn(); }

    void retranslate() override;

protected:
    // The start sequence: fills the form. An error it raises shows the banner (the form still shows).
    virtual QCoro::Task<> loadRecord() = 0;
    // After the start sequence, while the page is still shown, before the form is redrawn.
    virtual void loaded() {}
    // Draws the form from what it holds.
    virtual void refreshForm() {}
    // Checks every field and shows the messages of those that fail; true when all pass.
    virtual bool validateForm() = 0;
    // The first control whose check failed, brought into sight after a failed validation.
    virtual QWidget* firstInvalidWidget() const { return nullptr; }
    // A question asked before saving, under the busy flag; false leaves the form as it is.
    virtual QCoro::Task<bool> confirmSave() { co_return true; }
    // Sends the record under the busy overlay; release `busy` before navigating away.
    // An exception is shown as "Erro: " and its text, and the form stays.
    virtual QCoro::Task<> saveRecord(BusyScope& busy) = 0;

    AppBar* appBar() const { return m_appBar; }
    // The scrolling form: the subclass adds its rows to formLayout() of formBody().
    QScrollArea* formScroll() const { return m_scroll; }
    QWidget* formBody() const { return m_body; }
    QVBoxLayout* formLayout() const { return m_column; }
    CustomElevatedButton* saveButton() const { return m_save; }

    // What a failed save says ("Erro: " and the error's text): under the save
    // button and in the snack bar; an editor may say it its own way.
    virtual void reportSaveFailure(const QString& text) { showSaveFailure(text); }
    // A form that failed its checks: by default "check the fields" under the save button and in the snack bar.
    virtual void reportInvalidForm();
    // What the busy overlay says while saving.
    virtual QString savingText() const;
    // Put before the text of an error raised while saving.
    virtual QString errorPrefix() const { return QStringLiteral("Erro: "); }
    // The form shows at once, and is filled when the start sequence ends.
    void setFormWhileLoading(bool shown) { m_formWhileLoading = shown; }

    // Runs the start sequence (the subclass calls it once its form is built).
    void startLoading();
    // For tasks of the start sequence that run side by side: the first error is the one shown.
    QCoro::Task<> keepFirstError(QCoro::Task<> task);
    // Validates, asks, then saves; does nothing while loading or busy.
    void save();
    // Under the save button, and in the snack bar.
    void showSaveFailure(const QString& text);
    // Only under the save button (empty: nothing).
    void showSaveMessage(const QString& text);
    // Redraws the loading state, the banner and the form.
    void redraw();

private:
    QCoro::Task<> runStart();
    QCoro::Task<> runSave();
    void translateOwnTexts();
    void scrollToFirstError();

    QString m_titleKey;
    QString m_saveKey;
    bool m_loading = true;
    bool m_formWhileLoading = false;
    std::optional<QString> m_initError;
    BusyFlag m_busy;

    AppBar* m_appBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_loadingText = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_saveBar = nullptr;
    QLabel* m_saveMessage = nullptr;
    CustomElevatedButton* m_save = nullptr;
};
