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
} // namespace colors
