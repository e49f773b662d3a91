#pragma once

#include "platform/platform_registry.h"
#include "platform/plugin_registrar.h"

#include <QWidget>

// Hosts the application inside the launcher's window: it owns the platform
// registry the plug-ins register into, runs the application's start-up once
// the event loop turns, and holds back the first frame until it is released.
class EngineViewController : public QWidget
{
    Q_OBJECT
public:
    enum class Start { Automatically, Manually };

    explicit EngineViewController(QWidget* parent = nullptr, Start start = Start::Automatically);
    ~EngineViewController() override;

    PlatformRegistry& registry() { return m_registry; }
    PluginRegistrar registrar(const QString& pluginName);
    // Registers one plug-in; a failure is reported on the debug console and the caller goes on.
    bool registerPlugin(const QString& pluginName, PluginRegistration registration);

    void setRootWidget(QWidget* root);
    QWidget* rootWidget() const { return m_root; }

    void deferFirstFrame();
    void allowFirstFrame();
    bool isFirstFrameDeferred() const { return m_deferred; }

    // Runs the application's start-up; errors end it with a message to the user.
    void run();

    QSize sizeHint() const override { return {600, 800}; }

signals:
    void firstFrameDrawn(double msSinceLoad);
    void startupFailed(const QString& reason);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRoot();

    PlatformRegistry m_registry;
    QWidget* m_launchSurface;
    QWidget* m_root = nullptr;
    bool m_deferred = false;
    bool m_started = false;
    bool m_firstFrameReported = false;
};
