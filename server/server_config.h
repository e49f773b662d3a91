#pragma once

#include "trusted_proxies.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// How one server process runs: where it listens, where it keeps its data,
// the addresses it hands out and which sign-in project it trusts.
struct ServerConfig
{
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 8080;
    QString dataDir;                                       // SQLite file and pictures
    QString databaseUrl;                                   // postgresql://user:password@host:port/name; empty = SQLite
    QString pictureDir;                                    // default <dataDir>/pictures; one for every process
    QString publicBaseUrl;                                 // how clients reach this server; no trailing slash
    QString catalogBaseUrl;                                // where the public catalogue lives; no trailing slash
    QString projectId = QStringLiteral("vorak-brovantil"); // the hosted project; the local run names its own
    QString emulatorHost;       // "host:port" of the sign-in emulator; empty = the hosted service
    QString certificatesSource; // file or URL of the token signing certificates
    QString serviceAccountFile; // Google service account key for the admin calls in production
    QString apiKey;             // the project's public web key (e-mail sign-in method lookup)
    qint64 maxBodyBytes = 64ll * 1024 * 1024;
    TrustedProxies trustedProxies; // whose X-Forwarded-For names the client; none by default
    bool accessLog = false;        // a line per answer on the standard error
    int shutdownGraceSeconds = 20; // how long a stop waits for the requests under way

    // Options first, then environment variables, then defaults. Fills `error`
    // and answers false when something given is unusable.
    static bool fromArguments(const QStringList& arguments, ServerConfig& config, QString& error);
};
