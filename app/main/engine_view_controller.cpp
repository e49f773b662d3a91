/*
 * Hosts the application. The constructor makes its own registry current, registers the engine
 * facilities and covers itself with a white launch surface. It then schedules run for the first
 * event-loop turn, unless started manually. setRootWidget parents the root, and deferFirstFrame
 * and allowFirstFrame raise or hide the surface over it. An application-wide event filter waits
 * for the first paint inside the released root, reports the elapsed time once and then removes
 * itself.
 */
#include "main/engine_view_controller.h"

#include "helpers/logging.h"
#include "helpers/startup_clock.h"
#include "main/app_main.h"
#include "platform/desktop/core_plugins.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include <exception>

EngineViewController::EngineViewController(QWidget* parent, Start start) : QWidget(parent)
{
    setObjectName(QStringLiteral("engineView"));
    // Made current before the facilities register, so lookups during registration find this
    // registry; the destructor clears it only while it is still this one.
    PlatformRegistry::setCurrent(&m_registry);
    registerEngineFacilities(m_registry);
    m_launchSurface = new QWidget(this);
    m_launchSurface->setObjectName(QStringLiteral("launchSurface"));
    m_launchSurface->setAutoFillBackground(true);
    QPalette pal = m_launchSurface->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_launchSurface->setPalette(pal);
    m_launchSurface->setGeometry(rect());
    if (start == Start::Automatically)
        QTimer::singleShot(0, this, &EngineViewController::run);
}

EngineViewController::~EngineViewController()
{
    if (&PlatformRegistry::current() == &m_registry)
        PlatformRegistry::setCurrent(nullptr);
}

PluginRegistrar EngineViewController::registrar(const QString& pluginName)
{
    return PluginRegistrar(pluginName, m_registry, this);
}

bool EngineViewController::registerPlugin(const QString& pluginName, PluginRegistration registration)
{
    try {
        // A missing function is thrown so that it goes through the same logging path as a
        // registration that fails.
        if (!registration)
            throw std::runtime_error("no registration function");
        PluginRegistrar r = registrar(pluginName);
        registration(r);
        // Recorded only when registration returned without throwing.
        m_registry.recordPlugin(pluginName);
        return true;
    } catch (...) {
        logCaught(qPrintable(QStringLiteral("Failed to register plug-in ") + pluginName));
    }
    return false;
}

void EngineViewController::setRootWidget(QWidget* root)
{
    // The previous root is deleted later rather than at once, through the event loop.
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    root->setParent(this);
    root->setGeometry(rect());
    // The filter is installed only while no first frame has been reported; roots set after that
    // add no filter.
    if (!m_firstFrameReported)
        qApp->installEventFilter(this);
    root->show();
    showRoot();
}

void EngineViewController::deferFirstFrame()
{
    m_deferred = true;
    m_launchSurface->show();
    m_launchSurface->raise();
}

void EngineViewController::allowFirstFrame()
{
    m_deferred = false;
    showRoot();
}

void EngineViewController::showRoot()
{
    // While deferred the root is laid out (its first screen must run) but covered.
    if (m_deferred) {
        m_launchSurface->raise();
        return;
    }
    m_launchSurface->hide();
    if (m_root)
        m_root->update();
}

void EngineViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_launchSurface->setGeometry(rect());
    if (m_root)
        m_root->setGeometry(rect());
}

bool EngineViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The first paint of anything inside the root once released is the first frame.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Paints are ignored while deferred, because the launch surface is still on top of the root.
    if (event->type() == QEvent::Paint && !m_deferred && !m_firstFrameReported && m_root && widget &&
        (widget == m_root || m_root->isAncestorOf(widget))) {
        m_firstFrameReported = true;
        qApp->removeEventFilter(this);
        const double ms = StartupClock::elapsedMs();
        emit firstFrameDrawn(ms);
        if (qEnvironmentVariableIsSet("VORAK_STARTUP_PROBE")) {
            qInfo().noquote() << QStringLiteral("first frame drawn %1 ms after start").arg(ms, 0, 'f', 1);
            if (qEnvironmentVariable("VORAK_STARTUP_PROBE") == QLatin1String("quit"))
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EngineViewController::run()
{
    // A second call, such as a manual run after the automatic timer fired, does nothing.
    if (m_started)
        return;
    m_started = true;
    runApp(*this);
}
