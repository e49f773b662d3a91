#pragma once

#include "platform/platform_registry.h"

#include <QObject>
#include <QPointer>
#include <QString>

// What a plug-in receives when it registers: its name, the registry to fill
// and the host widget's object (for facilities that act on the window).
class PluginRegistrar
{
public:
    PluginRegistrar(QString name, PlatformRegistry& registry, QObject* host)
        : m_name(std::move(name)), m_registry(registry), m_host(host)
    {
    }
    QString name() const { return m_name; }
    PlatformRegistry& registry() const { return m_registry; }
    QObject* host() const { return m_host; }

private:
    QString m_name;
    PlatformRegistry& m_registry;
    QPointer<QObject> m_host;
};

using PluginRegistration = void (*)(PluginRegistrar&);
