#pragma once

#include <QMainWindow>

class QWidget;

// The desktop window class the launcher's main window derives from: created
// from the interface resources with a content rectangle and style, then woken.
class PlatformWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum StyleMaskFlag { Titled = 0x1, Closable = 0x2, Miniaturizable = 0x4, Resizable = 0x8 };
    Q_DECLARE_FLAGS(StyleMask, StyleMaskFlag)
    enum class Backing { Buffered, Retained, Nonretained };

    explicit PlatformWindow(QWidget* parent = nullptr);

    // contentRect: the client area in screen coordinates; defer: create the native window later.
    virtual void initWithContentRect(const QRect& contentRect, StyleMask styleMask, Backing backing, bool defer);
    // Called once after the window was loaded from the interface resources.
    virtual void awakeFromNib();

    QRect frame() const;
    void setFrame(const QRect& frame, bool display);

    // The content is a view controller's view: the window takes the view's preferred size.
    void setContentViewController(QWidget* controller);
    QWidget* contentViewController() const { return m_contentViewController; }

    StyleMask styleMask() const { return m_styleMask; }
    Backing backing() const { return m_backing; }

private:
    QWidget* m_contentViewController = nullptr;
    StyleMask m_styleMask = StyleMask(Titled | Closable | Miniaturizable | Resizable);
    Backing m_backing = Backing::Buffered;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PlatformWindow::StyleMask)
