#pragma once

#include <QCoroTask>

// Is the internet (in practice: the sign-in service) reachable right now?
class Connectivity
{
public:
    virtual ~Connectivity() = default;
    virtual QCoro::Task<bool> isOnline() = 0;

    static Connectivity& unavailable()
    {
        struct Offline final : Connectivity
        {
            QCoro::Task<bool> isOnline() override { co_return false; }
        };
        static Offline instance;
        return instance;
    }
};
