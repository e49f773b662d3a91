#pragma once

#include "utils/firebase_options.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where this deployment's services live. Built-in defaults are the hosted
// services; environment variables override each value (the local run and the
// tests point them at the emulator and the reference server on loopback).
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
    // Defaults with the overrides found in an environment.
    static DeploymentSettings fromEnvironment(const QProcessEnvironment& env);
    // Defaults with the environment's overrides applied; read once per process.
    static const DeploymentSettings& current();
};
