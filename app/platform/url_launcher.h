#pragma once

#include <QCoroTask>
#include <QUrl>

// Opens a link in the system's browser (or mail client, WhatsApp, ...).
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;

    static UrlLauncher& unavailable()
    {
        struct None final : UrlLauncher
        {
            QCoro::Task<bool> launch(QUrl) override { co_return false; }
        };
        static None instance;
        return instance;
    }
};
