#pragma once

// The key named by the JsonFormatError that `read` throws, or "" when it reads.

#include "models/json_support.h"

#include <QString>

template <class Read> QString errorKey(Read read)
{
    try {
        read();
    } catch (const JsonFormatError& e) {
        return QString::fromStdString(e.key());
    }
    return QStringLiteral("");
}
