#pragma once

#include "utils/colors.h"

#include <QColor>
#include <QString>

class QWidget;

struct SnackbarStyle
{
    int durationMs = 3000;
    QColor background = colors::snackbarColor;
    QColor textColor = colors::snackbarTextColor;
    qreal letterSpacing = 0;
};

// A bar at the bottom of the context's screen; a new one replaces the one shown.
namespace Snackbar {
void show(const QWidget* context, const QString& text, const SnackbarStyle& style = {});
// The text of the bar shown on the context's screen, empty when none (for tests and tools).
QString currentText(const QWidget* context);
} // namespace Snackbar

// The two names under which the screens show the 3-second snack bar.
inline void showSnackbar(const QWidget* context, const QString& text)
{
    Snackbar::show(context, text);
}
inline void showToast(const QWidget* context, const QString& text)
{
    Snackbar::show(context, text);
}
