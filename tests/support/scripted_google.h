#pragma once

// A Google sign-in played by the test: an account, an error, a delay, or a
// user who leaves the browser open until the attempt is cancelled.

#include "platform/google_sign_in.h"

#include <QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>

class ScriptedGoogle : public GoogleSignIn
{
public:
    std::optional<GoogleAccount> account;
    std::optional<PlatformError> error; // thrown instead of answering
    std::chrono::milliseconds delay{0}; // the time the user spends in the browser
    bool untilCancelled = false;        // the user left the browser tab open and forgot it
    int signIns = 0;
    int disconnects = 0;
    int cancels = 0;
    bool pending = false;
    ~ScriptedGoogle() override { m_attempt->gone = true; }
    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList) override
    {
        ++signIns;
        // The attempt outlives this object when a test ends without cancelling it.
        const auto attempt = std::make_shared<Attempt>();
        m_attempt = attempt;
        pending = true;
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        while (!attempt->gone && untilCancelled && !attempt->cancelled)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (attempt->gone)
            co_return std::nullopt;
        pending = false;
        if (attempt->cancelled)
            co_return std::nullopt;
        if (error)
            throw *error;
        co_return account;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        co_return;
    }
    void cancel() override
    {
        ++cancels;
        m_attempt->cancelled = true;
    }

private:
    struct Attempt
    {
        bool cancelled = false;
        bool gone = false;
    };
    std::shared_ptr<Attempt> m_attempt = std::make_shared<Attempt>();
};
