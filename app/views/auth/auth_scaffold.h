#pragma once

#include <QWidget>

class Page;
class QLabel;
class QToolButton;
class QVBoxLayout;

// What the four sign-in screens share: the primary-coloured surface inside the
// width-limiting view, a transparent top bar with a large white title, and the
// texts under it.
namespace AuthScaffold {

// Lays the page out as a ResponsiveView whose content is painted in the primary colour;
// returns that content, with an empty vertical layout.
QWidget* install(Page* page);

// A white subtitle, 16 pixels; lineHeight 2 doubles the line spacing.
QLabel* subtitle(const QString& text, const QColor& color, int weight, bool doubleLineHeight, QWidget* parent);
void setSubtitleText(QLabel* label, const QString& text);

// Error texts under the fields: the palette's red cannot be read on the primary colour.
QColor errorColor();

// A column of fields no wider than a comfortable reading width, centred.
QWidget* column(QWidget* parent, QVBoxLayout** layout, int maxWidth = 560);

} // namespace AuthScaffold

// Transparent top bar: a white back arrow while the history allows, a centred
// title (white, bold, 36 pixels, tight letter spacing, Public Sans; shrinks to
// fit) and an optional widget at the right.
class AuthTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit AuthTopBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    void setTrailing(QWidget* widget);
    QToolButton* backButton() const { return m_back; }

    static constexpr int barHeight = 72;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void updateBack();

    QLabel* m_title;
    QToolButton* m_back;
    QWidget* m_trailing = nullptr;
};
