#pragma once

#include "helpers/logging.h"

#include <QCoroTask>
#include <QObject>

namespace async_detail {

template <typename T> QCoro::Task<> guarded(QCoro::Task<T> task, const char* what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logCaught(what);
    }
}

} // namespace async_detail

// Starts a task that nobody awaits (a click, a timer). QCoro would drop an
// exception of such a task without a trace: whatever escapes is logged under
// `what`. The task itself still guards its page after every co_await.
template <typename T> void launch(QObject* context, QCoro::Task<T> task, const char* what)
{
    QCoro::connect(async_detail::guarded(std::move(task), what), context, [] {});
}
