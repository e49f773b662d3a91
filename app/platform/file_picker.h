#pragma once

#include <QCoroTask>
#include <QStringList>

// Picks pictures or other files from disk. An empty answer means the user cancelled.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<QStringList> pickImages(bool multiple) = 0;
    virtual QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) = 0;

    static FilePicker& unavailable()
    {
        struct None final : FilePicker
        {
            QCoro::Task<QStringList> pickImages(bool) override { co_return {}; }
            QCoro::Task<QStringList> pickFiles(QString, QStringList, bool) override { co_return {}; }
        };
        static None instance;
        return instance;
    }
};
