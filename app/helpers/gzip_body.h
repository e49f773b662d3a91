#pragma once

#include <QByteArray>

#include <optional>

// The body of a gzip member (RFC 1952), or nothing when it is damaged or cut short.
std::optional<QByteArray> gunzipBody(const QByteArray& packed);
