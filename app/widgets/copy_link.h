#pragma once

#include <QString>

#include <optional>

class QWidget;

// Puts a public link on the clipboard and says so in a toast on the context's
// screen. Without a link it says `missingText` (nothing when that is empty).
// True when a link was copied.
bool copyLinkWithToast(const QWidget* context, const std::optional<QString>& link,
                       const QString& missingText = QString());
