#pragma once

#include <QString>

// The sign-in project of the deployment (public client identifiers, not secrets).
struct FirebaseOptions
{
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString androidClientId;
    QString iosClientId;
    QString iosBundleId;
};
