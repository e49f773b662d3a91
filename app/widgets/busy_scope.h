#pragma once

#include <QString>

#include <functional>
#include <memory>

// A screen's "work in progress" flag. Only a BusyScope sets it, so it cannot
// stay on after the work ended, whatever path the work took.
class BusyFlag
{
public:
    bool isOn() const { return *m_on; }
    explicit operator bool() const { return isOn(); }

private:
    friend class BusyScope;
    // Shared with the scopes: a scope may outlive its page across a co_await.
    std::shared_ptr<bool> m_on = std::make_shared<bool>(false);
};

// Sets the flag and, with a status text, shows the progress overlay (with a
// way out when `cancel` is given); undoes both when it goes out of scope
// (return, co_return, exception).
class BusyScope
{
public:
    explicit BusyScope(BusyFlag& flag, const QString& status = QString(), std::function<void()> cancel = {});
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Takes the overlay down early (before a dialog or a navigation) and
    // keeps the flag on.
    void dismissOverlay();
    // Ends the work early: overlay down, flag off.
    void release();

private:
    std::shared_ptr<bool> m_on;
    bool m_overlay = false;
};
