#pragma once

#include "services/database/backup_restore.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class ModalLayer;

// The progress of one sending phase: what is sent, "i / n", a bar and a way out.
class RestoreProgressDialog : public QWidget
{
    Q_OBJECT
public:
    RestoreProgressDialog(RestoreView::Phase phase, int maximum, QWidget* parent = nullptr);

    void setProgress(int value);
    QString countText() const;
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    int m_maximum;
    QLabel* m_count;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

// The restore's overlay and dialogs over the window that holds `context`.
// Messages go on the window, so they outlive the screen that started them.
class RestoreDialogs : public RestoreView
{
public:
    explicit RestoreDialogs(QWidget* context);
    ~RestoreDialogs() override;

    void showOverlay(const QString& text) override;
    void showCancellableOverlay(const QString& text, std::function<void()> cancel) override;
    void hideOverlay() override;
    QCoro::Task<bool> confirmRestore(RestoreCounts inFile) override;
    void openProgress(Phase phase, int maximum, std::function<void()> onCancel) override;
    void setProgress(int value) override;
    void closeProgress() override;
    QCoro::Task<> showReport(QString title, QString message) override;
    QCoro::Task<> showFailure(QString message) override;

    // The content of the report and of a failure: an icon, a title, a message and one button.
    static QWidget* messageContent(bool success, const QString& title, const QString& message);

private:
    QPointer<QWidget> m_context;
    QPointer<ModalLayer> m_progress;
    QPointer<RestoreProgressDialog> m_progressContent;
};
