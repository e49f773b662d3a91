#pragma once

#include <QLoggingCategory>

// Diagnostics of the application. Debug lines are on in debug builds and off
// in release builds; QT_LOGGING_RULES (e.g. "vorak.http.debug=true") turns
// them on at run time.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
// Errors that a screen or service handles without telling the user (a photo
// that does not decode, a task whose page is gone): warnings, always on.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// Writes the exception being handled to lcApp. Call it inside a catch block
// that swallows, so that nothing goes missing without a trace.
void logCaught(const char* where);
