#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The application-wide progress overlay: a blocking spinner with a status
// text (and a way out when the work can be given up), or a short text (toast)
// or error shown alone for two seconds.
class ProgressOverlay
{
public:
    enum class Mode { Hidden, Progress, Toast, Error };

    // The widget it covers (the application root installs itself).
    static void install(QWidget* host);

    // With `cancel`, a "Cancelar" button (and Escape) takes the overlay down and calls it.
    static void show(const QString& status, std::function<void()> cancel = {});
    static void dismiss();
    static void toast(const QString& text);
    static void error(const QString& text);

    static Mode mode();
    static QString text();
};
