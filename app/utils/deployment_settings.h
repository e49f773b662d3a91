#pragma once

#include "utils/firebase_options.h"

#include <QString>
#include <QStringList>

// Where this deployment's services live. Built-in defaults point at the local
// run (sign-in emulator and reference server on loopback); environment
// variables override each value.
struct DeploymentSettings
{
    QString backendBaseUrl;
    QString catalogBaseUrlInitial;
    QString catalogBaseUrlCurrent;
    QStringList catalogBaseUrlsLegacy;
    QString ibgeBaseUrl;
    QString siteUrl;
    QString authEmulatorHost; // "host:port", empty for the hosted service
    FirebaseOptions firebase;
    QString googleDesktopClientId;
    QString appleServiceId;

    QString privacyPolicyUrl() const { return siteUrl + QStringLiteral("/privacy-policy/"); }

    static DeploymentSettings defaults();
    // Defaults with the environment's overrides applied; read once per process.
    static const DeploymentSettings& current();
};
