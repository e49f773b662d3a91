#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;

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
} // namespace icon

QFont iconFont(qreal pixelSize);
// A crisp icon drawn from the glyph at the given logical size and colour (high-DPI aware).
QIcon materialIcon(char16_t glyph, const QColor& color, int size = 24);

} // namespace theme
