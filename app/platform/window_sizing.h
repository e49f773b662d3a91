#pragma once

#include <QCoroTask>
#include <QSize>

// Limits of the desktop window that hosts the application.
class WindowSizing
{
public:
    virtual ~WindowSizing() = default;
    virtual QCoro::Task<> setMinimumSize(QSize size) = 0;
    virtual QSize minimumSize() const = 0;

    static WindowSizing& unavailable()
    {
        struct None final : WindowSizing
        {
            QCoro::Task<> setMinimumSize(QSize) override { co_return; }
            QSize minimumSize() const override { return {}; }
        };
        static None instance;
        return instance;
    }
};
