#pragma once

#include <QString>

// What an identity provider handed over after its own sign-in, ready for the
// sign-in service's signInWithIdp call.
struct OAuthCredential
{
    QString providerId;
    QString idToken;
    QString accessToken;
    QString rawNonce; // the unhashed nonce; the provider's token carries its digest

    static OAuthCredential google(QString idToken, QString accessToken)
    {
        return {QStringLiteral("google.com"), std::move(idToken), std::move(accessToken), {}};
    }
    static OAuthCredential apple(QString idToken, QString accessToken, QString rawNonce)
    {
        return {QStringLiteral("apple.com"), std::move(idToken), std::move(accessToken), std::move(rawNonce)};
    }
};
