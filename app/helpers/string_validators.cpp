/*
 * Checks password character classes with fixed patterns and checks e-mail syntax. The address is
 * split at its last "@". The local part is tested as a dot-atom or a quoted string, and the domain
 * as dot-separated labels. Length limits on the whole address, the local part and each label come
 * before any character rule. ASCII characters follow fixed sets, while characters at or above 0x80
 * go through isInternational, so letters of any script pass.
 */
#include "helpers/string_validators.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace StringValidators {

bool containsUppercase(const QString& text)
{
    // Built once and reused on every call; the pattern is unanchored, so one match anywhere in the
    // text is enough.
    static const QRegularExpression pattern(QStringLiteral("[A-Z]"));
    return pattern.match(text).hasMatch();
}

bool containsLowercase(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("[a-z]"));
    return pattern.match(text).hasMatch();
}

bool containsCharacter(const QString& text)
{
    // Digits count here too, so "abc1" passes this check.
    static const QRegularExpression pattern(QStringLiteral("[0123456789!#&@?%=_$*]"));
    return pattern.match(text).hasMatch();
}

namespace {

constexpr int kMaxAddress = 254;
constexpr int kMaxLocal = 64;
constexpr int kMaxLabel = 63;

// Outside ASCII every printable character is allowed (internationalised addresses);
// controls, spaces and separators are not.
bool isInternational(QChar c)
{
    if (c.unicode() < 0x80)
        return false;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true; // surrogates pass here in pairs
    }
}

bool isAtomChar(QChar c)
{
    if (c.unicode() < 0x80)
        return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
    return isInternational(c);
}

bool isDotAtom(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Splitting makes a leading, trailing or doubled dot show up as an empty atom: "a..b" gives
    // "a", "", "b" and fails.
    const QStringList atoms = text.split(QLatin1Char('.'));
    for (const QString& atom : atoms) {
        if (atom.isEmpty())
            return false;
        for (QChar c : atom) {
            if (!isAtomChar(c))
                return false;
        }
    }
    return true;
}

// "…" with printable characters inside; a backslash escapes the next one.
bool isQuotedString(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return false;
    for (int i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // A backslash must have a character after it before the closing quote. In "ab\" the
            // backslash at index 3 would reach index 4, which is size - 1, so the text is refused.
            if (++i >= text.size() - 1)
                return false;
            continue;
        }
        if (c == QLatin1Char('"'))
            return false;
        // ASCII controls and DEL are refused; space is allowed inside quotes; above ASCII the
        // international rule applies.
        if (c.unicode() < 0x80 ? (c.unicode() < 0x20 || c.unicode() == 0x7F) : !isInternational(c))
            return false;
    }
    return true;
}

bool isLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > kMaxLabel)
        return false;
    if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
        return false;
    for (QChar c : label) {
        const bool ascii = c.unicode() < 0x80;
        if (ascii ? !(c.isLetterOrNumber() || c == QLatin1Char('-')) : !isInternational(c))
            return false;
    }
    return true;
}

bool isDomain(const QString& domain)
{
    const QStringList labels = domain.split(QLatin1Char('.'));
    // A bare host such as "localhost" has one label and is refused.
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (!isLabel(label))
            return false;
    }
    // A top-level domain is never all digits ("1.2.3.4" is not a host name here).
    const QString& top = labels.last();
    return std::any_of(top.begin(), top.end(), [](QChar c) { return !c.isDigit(); });
}

} // namespace

bool isEmail(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxAddress)
        return false;
    // The last "@" is used because a quoted local part may itself contain "@", as in
    // "a@b"@example.com.
    const int at = text.lastIndexOf(QLatin1Char('@'));
    // Refuses text without "@" (at is -1), "@x.com" (at is 0) and "a@" (the "@" is the last
    // character).
    if (at <= 0 || at == text.size() - 1)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.size() > kMaxLocal)
        return false;
    if (!isDotAtom(local) && !isQuotedString(local))
        return false;
    return isDomain(domain);
}

} // namespace StringValidators
