#pragma once

#include <QString>

namespace TextRules {

// Lower case, Portuguese accents folded, every other run of characters
// outside a-z and 0-9 one "-", no "-" at either end.
QString slugify(const QString& text);
// A slug as slugify() makes it, non-empty, at most `maxLength` characters.
bool isSlug(const QString& text, int maxLength = 80);
// A new identifier: 24 lower-case hex digits, time first, then random.
QString newObjectId();
bool isObjectId(const QString& text);
// Now, as ISO 8601 UTC with milliseconds ("2024-05-01T13:45:00.000Z").
QString nowIso();
QString htmlEscape(const QString& text);

} // namespace TextRules
