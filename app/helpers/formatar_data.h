#pragma once

#include <QString>

// An ISO 8601 date or date-time as the short Brazilian date "dd/MM/yyyy";
// empty when the text is not such a date. A timestamp with a zone gives its
// day in UTC, as the server's dates are kept.
QString formatarData(const QString& text);
