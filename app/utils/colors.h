#pragma once

#include <QColor>

// The application's palette, used by name on every screen.
namespace colors {
inline const QColor primaryColor = QColor::fromRgba(0xFF8C485D);
inline const QColor secondColor = QColor::fromRgba(0xFFBEA388);
inline const QColor darkColor = QColor::fromRgba(0xFF240F14);
inline const QColor darkSecondColor = QColor::fromRgba(0xFF240F14);
inline const QColor blankColor = QColor::fromRgba(0xFFFFFFFF);
inline const QColor blackColor = QColor::fromRgba(0xFF000000);
inline const QColor greyColor = QColor::fromRgba(0xFF9E9E9E);
inline const QColor greyLightColor = QColor::fromRgba(0xFFEEEEEE);
inline const QColor redColor = QColor::fromRgba(0xFFFF3B30);

// Shades derived from the palette for surfaces, lines and secondary texts.
inline const QColor dividerColor = QColor::fromRgba(0xFFE0E0E0);
inline const QColor hoverSurfaceColor = QColor::fromRgba(0xFFFAFAFA);
// The primary colour washed out: hover, pressed and chosen states on white.
inline const QColor primaryWashColor = QColor::fromRgba(0xFFF7F0F2);
inline const QColor primaryHoverColor = QColor::fromRgba(0xFFF6EEF1);
inline const QColor primaryPressedColor = QColor::fromRgba(0xFFECDCE1);
inline const QColor primaryChosenColor = QColor::fromRgba(0xFFF1E4E8);
inline const QColor primaryOutlineColor = QColor::fromRgba(0xFFE6D8DD);
inline const QColor alternateRowColor = QColor::fromRgba(0xFFF7F2F3);
// Texts: near black, dark grey for labels, mid grey for notes.
inline const QColor inkColor = QColor::fromRgba(0xFF212121);
inline const QColor labelColor = QColor::fromRgba(0xFF424242);
inline const QColor secondaryTextColor = QColor::fromRgba(0xFF616161);
inline const QColor noteColor = QColor::fromRgba(0xFF757575);
inline const QColor navigationIdleColor = QColor::fromRgba(0xFF49454F);
// Black at 60 %: hints and prompts that must not read as values.
inline const QColor mutedTextColor = QColor::fromRgba(0x99000000);
inline const QColor warningColor = QColor::fromRgba(0xFFF5A623);
inline const QColor editColor = QColor::fromRgba(0xFF2196F3);
inline const QColor switchOffColor = QColor::fromRgba(0xFFBDBDBD);
inline const QColor placeholderColor = QColor::fromRgba(0xFFD6D6D6);
inline const QColor tileBorderColor = QColor::fromRgba(0xFFE0D6D9);
// The knife list's status chips.
inline const QColor publishedChipColor = QColor::fromRgba(0xFFC8E6C9);
inline const QColor soldChipColor = QColor::fromRgba(0xFFFFCDD2);
inline const QColor reservedChipColor = QColor::fromRgba(0xFFFFE0B2);
// The snack bar: a dark bar with a light text.
inline const QColor snackbarColor = QColor::fromRgba(0xFF322F35);
inline const QColor snackbarTextColor = QColor::fromRgba(0xFFF5EFF7);
// A notice of something that did not load: a light orange box with a darker edge.
inline const QColor noticeSurfaceColor = QColor::fromRgba(0xFFFFF3E0);
inline const QColor noticeBorderColor = QColor::fromRgba(0xFFFFB74D);
// A tile standing for a picture that is not there: a light grey ground in a dashed grey edge.
inline const QColor emptyTileColor = QColor::fromRgba(0xFFF5F5F5);
inline const QColor emptyTileBorderColor = QColor::fromRgba(0xFFBDBDBD);
// The dark calendar: its ground, alternate rows, menus and navigation bar; its actions in light pink.
inline const QColor darkSurfaceColor = QColor::fromRgba(0xFF303030);
inline const QColor darkAlternateColor = QColor::fromRgba(0xFF3A3A3A);
inline const QColor darkRaisedColor = QColor::fromRgba(0xFF424242);
inline const QColor darkBarColor = QColor::fromRgba(0xFF212121);
inline const QColor darkAccentColor = QColor::fromRgba(0xFFF48FB1);
// Texts on the primary colour: errors in a light red, warnings in a bright red.
inline const QColor onPrimaryErrorColor = QColor::fromRgba(0xFFFFD6D2);
inline const QColor onPrimaryAlertColor = QColor::fromRgba(0xFFFF5252);
} // namespace colors
