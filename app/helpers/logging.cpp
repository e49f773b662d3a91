#include "helpers/logging.h"

#ifdef QT_NO_DEBUG
// Envelopes are large and carry users' e-mail addresses: not written unless asked for.
Q_LOGGING_CATEGORY(lcHttp, "vorak.http", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcHttp, "vorak.http")
#endif
