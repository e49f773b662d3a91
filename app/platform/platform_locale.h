#pragma once

#include <QString>

// The operating system's locale, as "ll_CC" (for example "pt_BR").
class PlatformLocale
{
public:
    virtual ~PlatformLocale() = default;
    virtual QString systemLocale() const = 0;

    static PlatformLocale& unavailable()
    {
        struct None final : PlatformLocale
        {
            QString systemLocale() const override { return {}; }
        };
        static None instance;
        return instance;
    }
};
