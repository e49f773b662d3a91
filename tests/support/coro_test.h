#pragma once

// Runs a coroutine to completion inside a test without hanging on exceptions.

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

template <class T> struct Outcome
{
    std::optional<T> value;
    std::string error;
    bool done = false;
};

template <> struct Outcome<void>
{
    std::string error;
    bool done = false;
};

namespace detail {
template <class T> QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value = co_await task;
    } catch (const std::exception& e) {
        outcome->error = e.what();
    } catch (...) {
        outcome->error = "unknown exception";
    }
    outcome->done = true;
}
} // namespace detail

// Drives the event loop until the task ends or the deadline passes.
template <class T> std::shared_ptr<Outcome<T>> runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto outcome = std::make_shared<Outcome<T>>();
    detail::capture(std::move(task), outcome);
    (void)QTest::qWaitFor([&] { return outcome->done; }, timeoutMs);
    return outcome;
}

// The task's value, for steps whose failure leaves nothing to test: a task
// that throws or does not finish in time stops the test program.
template <class T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto outcome = runTask(std::move(task), timeoutMs);
    if (!outcome->done)
        qFatal("a task did not finish");
    if (!outcome->error.empty())
        qFatal("a task failed: %s", outcome->error.c_str());
    return std::move(*outcome->value);
}
