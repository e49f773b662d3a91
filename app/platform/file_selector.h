#pragma once

#include <QCoroTask>
#include <QStringList>

#include <optional>

// Chooses one existing file by type (label and extensions, e.g. "SQLite", {"db"}).
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    virtual QCoro::Task<std::optional<QString>> openFile(QString typeLabel, QStringList extensions) = 0;
    // Where to write a new file, proposing `suggestedName`; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString /*typeLabel*/, QString /*extension*/,
                                                         QString /*suggestedName*/)
    {
        co_return std::nullopt;
    }

    static FileSelector& unavailable()
    {
        struct None final : FileSelector
        {
            QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override { co_return std::nullopt; }
        };
        static None instance;
        return instance;
    }
};
