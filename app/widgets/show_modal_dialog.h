#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

// The content of a confirmation sheet: title, message, then cancel (left) and
// confirm (right) side by side. It scrolls when taller than the room it gets;
// the sheet that hosts it closes on confirmed() or cancelled().
class ShowModalDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ShowModalDialog(const QString& title, const QString& message, const QString& confirmText,
                             const QString& cancelText, std::function<void()> onConfirm = {},
                             std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QScrollArea* scrollArea() const { return m_scroll; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void confirmed();
    void cancelled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitTexts();

    QString m_titleText;
    QString m_messageText;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    int m_fittedWidth = -1;
};
