#pragma once

#include <QObject>

class QApplication;
class PlatformWindow;

// The application delegate: ends the process with its last window and restores the window's frame.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr) : QObject(parent) {}

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool applicationSupportsSecureRestorableState() const { return true; }

    // Applies the delegate's answers to the application and its main window.
    void attach(QApplication& app, PlatformWindow& window);

    static QString geometryKey() { return QStringLiteral("window/geometry"); }
};
