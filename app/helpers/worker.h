#pragma once

#include <QFuture>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <string>

// Runs `work` on a worker thread: the future holds the text of what it threw,
// or nothing when it finished. Await it as a named local (g++ 12 destroys a
// lambda temporary inside a co_await twice).
template <typename Work> QFuture<std::optional<std::string>> runReportingFailure(Work work)
{
    return QtConcurrent::run([work = std::move(work)]() mutable -> std::optional<std::string> {
        try {
            work();
            return std::nullopt;
        } catch (const std::exception& e) {
            return std::string(e.what());
        } catch (...) {
            return std::string("unknown error");
        }
    });
}
