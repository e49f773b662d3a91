#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QApplication;
class QFrame;
class QPushButton;
class QWidget;

// The light theme, the typefaces and the Material icons of the application.
namespace theme {

// Light palette and base style for the whole application; loads the bundled fonts.
void apply(QApplication& app);
// Loads Public Sans from the assets (idempotent). Returns false when it could not be loaded.
bool loadFonts();

// Public Sans at a pixel size and weight (400 regular, 500 medium, 700 bold).
QFont publicSans(qreal pixelSize, int weight = 400);
// The label font of the large sign-in buttons; falls back to the default sans-serif.
QFont sfProText(qreal pixelSize, int weight = 400);
// The default font at a pixel size and weight.
QFont font(qreal pixelSize, int weight = 400);

// Material icon glyphs by code point (for example 0xe56c "restaurant").
namespace icon {
constexpr char16_t group = 0xe7ef;
constexpr char16_t restaurant = 0xe56c;
constexpr char16_t localShipping = 0xe558;
constexpr char16_t moreVert = 0xe5d4;
constexpr char16_t visibility = 0xe8f4;
constexpr char16_t visibilityOff = 0xe8f5;
constexpr char16_t check = 0xe5ca;
constexpr char16_t close = 0xe5cd;
constexpr char16_t arrowBack = 0xe5c4;
constexpr char16_t cancel = 0xe5c9;
constexpr char16_t errorOutline = 0xe001;
constexpr char16_t warning = 0xe002;
} // namespace icon

QFont iconFont(qreal pixelSize);
// A crisp icon drawn from the glyph at the given logical size and colour (high-DPI aware).
QIcon materialIcon(char16_t glyph, const QColor& color, int size = 24);
// The same icon as a pixmap for a label, at the screen's pixel ratio.
QPixmap iconPixmap(char16_t glyph, const QColor& color, int size, qreal devicePixelRatio);

// A one-pixel horizontal line (between sections, list entries).
QFrame* horizontalRule(QWidget* parent, const QColor& color);
// Gives a frame (named by setObjectName first) the look of a notice of something that did not load.
void styleNotice(QFrame* frame);

// The looks of the application's buttons. Fonts stay the caller's (setFont).
enum class ButtonKind {
    Primary,   // filled with the accent, white text: the one action of a form or sheet
    Secondary, // outlined in the accent on white: the other choice beside a primary one
    Danger,    // filled red: what cannot be undone
    Text,      // accent text on nothing, a tint under the pointer: actions of a dialog
    Link,      // underlined accent text
    Icon,      // an icon on nothing, a round tint under the pointer (toolbars)
    Fab,       // a floating action: filled, rounded square corners
    Round,     // a floating circle (give it a fixed size first): filled with the accent
    Chip,      // a checkable outlined label, tinted when checked
    Caption,   // a flat white label beside a floating button
    Row,       // a full-width entry of a list or a menu sheet
    Card,      // a white card with a thin border that opens something (its content laid out inside)
    OnColor,   // white text on a coloured ground (the accent is the text), a white tint under the pointer
};

// Styles a button as `kind`; `accent` replaces the primary colour where the kind has one.
void styleButton(QAbstractButton* button, ButtonKind kind, const QColor& accent = QColor());
// An outlined (Secondary) button with an accent icon before its text.
QPushButton* outlinedIconButton(char16_t glyph, const QString& text, const QString& objectName, QWidget* parent);
// The style sheet behind styleButton, for a button type of its own (e.g. "QToolButton").
QString buttonStyleSheet(ButtonKind kind, const QColor& accent = QColor(), const char* type = "QPushButton");

} // namespace theme
