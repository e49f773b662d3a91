/*
 * Builds the raw nonce for Apple sign-in from a 64-character alphabet with the system generator,
 * and hashes a nonce to lower-case SHA-256 hex for the provider request.
 */
#include "services/auth/apple_nonce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
// 64 divides 2^32, so bounded() draws every character with the same probability.
static_assert(sizeof(kAlphabet) - 1 == 64);
} // namespace

QLatin1StringView AppleNonce::alphabet()
{
    return QLatin1StringView(kAlphabet, sizeof(kAlphabet) - 1);
}

QString AppleNonce::generate()
{
    QRandomGenerator* random = QRandomGenerator::system();
    QString nonce;
    nonce.reserve(length);
    for (int i = 0; i < length; ++i)
        nonce.append(QLatin1Char(kAlphabet[random->bounded(quint32(sizeof(kAlphabet) - 1))]));
    return nonce;
}

QString AppleNonce::sha256Hex(const QString& raw)
{
    return QString::fromLatin1(QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256).toHex());
}
