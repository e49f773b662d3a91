#pragma once

#include <QLoggingCategory>

// Diagnostics of the application. Debug lines are on in debug builds and off
// in release builds; QT_LOGGING_RULES (e.g. "vorak.http.debug=true") turns
// them on at run time.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
