#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <typeindex>
#include <unordered_map>

// Holds the platform facilities (network reachability, file dialogs, URL opener, ...)
// behind small interfaces. The launcher fills one registry with the desktop
// implementations; tests fill their own with fakes and make it current.
class PlatformRegistry
{
public:
    PlatformRegistry() = default;
    PlatformRegistry(const PlatformRegistry&) = delete;
    PlatformRegistry& operator=(const PlatformRegistry&) = delete;
    ~PlatformRegistry();

    template <class T> void provide(std::shared_ptr<T> facility)
    {
        m_facilities[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(facility));
    }

    template <class T> T* find() const
    {
        auto it = m_facilities.find(std::type_index(typeid(T)));
        return it == m_facilities.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // The registered facility, or the interface's own stand-in that answers
    // "not available" so a failed registration never crashes a screen.
    template <class T> T& get() const
    {
        if (T* facility = find<T>())
            return *facility;
        return T::unavailable();
    }

    // Names under which plug-ins registered, in registration order.
    void recordPlugin(const QString& name) { m_plugins.append(name); }
    QStringList plugins() const { return m_plugins; }

    static PlatformRegistry& current();
    static void setCurrent(PlatformRegistry* registry);

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_facilities;
    QStringList m_plugins;
};

// Shorthand used by screens and services.
template <class T> T& facility()
{
    return PlatformRegistry::current().template get<T>();
}
