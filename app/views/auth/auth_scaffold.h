#pragma once

#include "widgets/labeled_field.h"

#include <QWidget>

class AuthTopBar;
class Form;
class ObservableBool;
class TextCustom;
class Page;
class QLabel;
class QPushButton;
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
// A flat button drawn on the primary surface (`widgetClass` QPushButton or
// QToolButton): the theme's OnColor look with the given corners and padding, and
// with `outlined` a white border.
QString surfaceButtonStyle(const QString& widgetClass, int radius, const QString& padding, bool outlined = false);

// A column of fields no wider than a comfortable reading width, centred.
QWidget* column(QWidget* parent, QVBoxLayout** layout, int maxWidth = 560);

// The address fields' rule: a syntactically valid address, or the text of "invalidEmail".
FieldValidator emailRule();

// The password rule lines on a dark panel (white text, check marks in the primary
// colour), each bound to its flag; the lines made are appended to `lines` when given.
QWidget* rulesPanel(const QList<std::pair<ObservableBool*, QString>>& rules, QWidget* parent,
                    QList<TextCustom*>* lines = nullptr);

// The frame of the three form screens: the top bar, then a centred column that
// starts with the subtitle, and a form for the fields the screen adds to it.
struct FormScreen
{
    QWidget* content = nullptr;
    QVBoxLayout* layout = nullptr; // the whole screen, top to bottom
    AuthTopBar* topBar = nullptr;
    QVBoxLayout* column = nullptr; // under the subtitle
    QLabel* subtitle = nullptr;
    Form* form = nullptr;

    // The screen's main button at the bottom, below the stretch that follows the column.
    void addBottomButton(QWidget* button) const;
};
FormScreen formScreen(Page* page, const QColor& subtitleColor, int subtitleWeight, bool doubleLineHeight);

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

// Shown while a sign-in goes on in the system browser: says so, and offers the way
// out (its button, or Esc anywhere on the screen) by emitting cancelRequested.
class AuthBrowserWait : public QWidget
{
    Q_OBJECT
public:
    explicit AuthBrowserWait(QWidget* parent = nullptr);

    void retranslate();
    QLabel* textLabel() const { return m_text; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};
