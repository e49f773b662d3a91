#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// The application-wide progress overlay: a blocking spinner with a status
// text, or a short text (toast) or error shown alone for two seconds.
class ProgressOverlay
{
public:
    enum class Mode { Hidden, Progress, Toast, Error };

    // The widget it covers (the application root installs itself).
    static void install(QWidget* host);

    static void show(const QString& status);
    static void dismiss();
    static void toast(const QString& text);
    static void error(const QString& text);

    static Mode mode();
    static QString text();
};
