#pragma once

#include <QString>

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;

    static Clipboard& unavailable()
    {
        struct None final : Clipboard
        {
            void setText(const QString&) override {}
            QString text() const override { return {}; }
        };
        static None instance;
        return instance;
    }
};
