#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QHBoxLayout;

// The top bar of the content screens: a back button when the history allows,
// a centred title and icon actions at the right.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An icon-only action, named for assistive tools by what it does.
    QToolButton* addAction(char16_t glyph, const QString& accessibleName, const QString& objectName);
    void setBackVisible(bool visible);
    QToolButton* backButton() const { return m_back; }

    static constexpr int height = 56;

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateBack();

    QLabel* m_title;
    QToolButton* m_back;
    QWidget* m_actions;
    QHBoxLayout* m_actionsLayout;
    bool m_backForced = false;
    bool m_backVisible = false;
};
