#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Downloads of the pictures the server hands out as URLs: a plain GET without
// any identity. Every failure gives nothing; these never throw.

// Limit for one whole download.
inline constexpr std::chrono::milliseconds imageDownloadTimeout{15000};

// The body of a 200 answer; nothing for no URL, a malformed URL, another
// status, a transport failure or the time limit.
QCoro::Task<std::optional<QByteArray>> getImagesFromString(std::optional<QString> url,
                                                           std::chrono::milliseconds timeout = imageDownloadTimeout);

// All downloads at the same time; the bodies of those that succeeded, in the
// order of `urls`.
QCoro::Task<QList<QByteArray>> getImagesFromList(QStringList urls,
                                                 std::chrono::milliseconds timeout = imageDownloadTimeout);
