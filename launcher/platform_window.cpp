/*
 * Turns a style mask into Qt window flags, gives the window its geometry and shows a content view
 * controller as the central widget; awakeFromNib is left empty for subclasses.
 */
#include "platform_window.h"

PlatformWindow::PlatformWindow(QWidget* parent) : QMainWindow(parent) {}

void PlatformWindow::initWithContentRect(const QRect& contentRect, StyleMask styleMask, Backing backing, bool defer)
{
    m_styleMask = styleMask;
    m_backing = backing;
    // Each style bit adds one title-bar hint; an empty mask leaves a bare Qt::Window.
    Qt::WindowFlags flags = Qt::Window;
    if (styleMask & Titled)
        flags |= Qt::WindowTitleHint;
    if (styleMask & Closable)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask & Miniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask & Resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setGeometry(contentRect);
    // winId() creates the native window now; with defer it waits until first needed.
    if (!defer)
        winId();
}

void PlatformWindow::awakeFromNib() {}

QRect PlatformWindow::frame() const
{
    return geometry();
}

void PlatformWindow::setFrame(const QRect& frame, bool display)
{
    setGeometry(frame);
    if (display)
        update();
}

void PlatformWindow::setContentViewController(QWidget* controller)
{
    m_contentViewController = controller;
    setCentralWidget(controller);
    resize(controller->sizeHint());
}
