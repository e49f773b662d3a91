#pragma once

#include <QCoroTask>
#include <QString>

// Opens a file with the system's default application.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual QCoro::Task<bool> open(QString path) = 0;

    static FileOpener& unavailable()
    {
        struct None final : FileOpener
        {
            QCoro::Task<bool> open(QString) override { co_return false; }
        };
        static None instance;
        return instance;
    }
};
