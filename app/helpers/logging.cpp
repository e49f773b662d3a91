/*
 * Defines the logging categories and writes the exception being handled to lcApp; lcHttp's default
 * minimum level differs between release and debug builds.
 */
#include "helpers/logging.h"

#include <exception>

#ifdef QT_NO_DEBUG
// Envelopes are large and carry users' e-mail addresses: not written unless asked for.
Q_LOGGING_CATEGORY(lcHttp, "vorak.http", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcHttp, "vorak.http")
#endif
Q_LOGGING_CATEGORY(lcApp, "vorak.app", QtWarningMsg)

void logCaught(const char* where)
{
    const std::exception_ptr current = std::current_exception();
    // Called outside a catch block there is no current exception, so only the place is logged.
    if (!current) {
        qCWarning(lcApp, "%s: failed", where);
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        qCWarning(lcApp, "%s: %s", where, e.what());
    } catch (...) {
        qCWarning(lcApp, "%s: failed with an unknown error", where);
    }
}
