#pragma once

#include <QCoroTask>
#include <QString>

// Hands a text to the user's choice of channel (copy, WhatsApp, e-mail).
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString text, QString subject) = 0;

    static ShareSheet& unavailable()
    {
        struct None final : ShareSheet
        {
            QCoro::Task<> share(QString, QString) override { co_return; }
        };
        static None instance;
        return instance;
    }
};
