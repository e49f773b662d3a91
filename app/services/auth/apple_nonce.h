#pragma once

#include <QLatin1StringView>
#include <QString>

// The raw nonce sent with Sign in with Apple and its digest: Apple receives the
// digest, the sign-in service the raw value, so a stolen identity token cannot be replayed.
class AppleNonce
{
public:
    static constexpr int length = 32;

    // Digits, upper-case letters without W, lower-case letters, "-", "." and "_": 64 characters.
    static QLatin1StringView alphabet();

    // `length` characters drawn uniformly from `alphabet()` with the system's secure generator.
    static QString generate();
    // SHA-256 of the UTF-8 bytes, as 64 lower-case hexadecimal digits.
    static QString sha256Hex(const QString& raw);
};
