#pragma once

#include "platform_window.h"

class EngineViewController;

// The launcher's main window: it hosts the engine that runs the application.
class MainWindow : public PlatformWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Creates the window as the interface resources describe it and wakes it.
    static MainWindow* loadFromInterfaceResources();

    void initWithContentRect(const QRect& contentRect, StyleMask styleMask, Backing backing, bool defer) override;
    void awakeFromNib() override;

    EngineViewController* engine() const;
};
