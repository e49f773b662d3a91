/*
 * Builds the launcher's window from the generated interface resources and installs the engine as
 * its content. loadFromInterfaceResources creates the window and lets setupUi lay it out. It then
 * applies a titled, closable, miniaturizable and resizable style with the resources' geometry.
 * Last it calls awakeFromNib, which installs the controller and registers the plug-ins on it.
 */
#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "ui_main_window.h"

#include "main/engine_view_controller.h"

MainWindow::MainWindow(QWidget* parent) : PlatformWindow(parent) {}

MainWindow* MainWindow::loadFromInterfaceResources()
{
    auto* window = new MainWindow;
    Ui::MainWindowResources resources;
    resources.setupUi(window);
    window->initWithContentRect(window->geometry(), StyleMask(Titled | Closable | Miniaturizable | Resizable),
                                Backing::Buffered, false);
    window->awakeFromNib();
    return window;
}

void MainWindow::initWithContentRect(const QRect& contentRect, StyleMask styleMask, Backing backing, bool defer)
{
    PlatformWindow::initWithContentRect(contentRect, styleMask, backing, defer);
}

void MainWindow::awakeFromNib()
{
    auto* controller = new EngineViewController;
    // Read first, because setContentViewController resizes the window to the controller's size
    // hint.
    const QRect windowFrame = frame();
    setContentViewController(controller);
    // Keep the frame of the interface resources until the application changes the limits itself.
    setFrame(windowFrame, true);
    registerGeneratedPlugins(*controller);
    PlatformWindow::awakeFromNib();
}

EngineViewController* MainWindow::engine() const
{
    return qobject_cast<EngineViewController*>(contentViewController());
}
