/*
 * Quitting follows the last window closing, and the window's geometry is restored from QSettings
 * on attach and saved back at quit.
 */
#include "app_delegate.h"

#include "platform_window.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>

void AppDelegate::attach(QApplication& app, PlatformWindow& window)
{
    app.setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    if (!applicationSupportsSecureRestorableState())
        return;
    QSettings settings;
    const QByteArray saved = settings.value(geometryKey()).toByteArray();
    if (!saved.isEmpty())
        window.restoreGeometry(saved);
    // The guard lets the quit handler skip saving if the window is gone by then.
    QPointer<PlatformWindow> guard(&window);
    connect(&app, &QApplication::aboutToQuit, this, [guard] {
        if (guard)
            QSettings().setValue(geometryKey(), guard->saveGeometry());
    });
}
