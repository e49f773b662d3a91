#pragma once

#include "platform/google_sign_in.h"
#include "platform/plugin_registrar.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>

class Completion;

// Google Sign-In on the desktop: the OAuth 2.0 authorization-code flow in the
// system browser with a loopback redirect (http://127.0.0.1:<port>/) and PKCE.
class DesktopGoogleSignIn final : public QObject, public GoogleSignIn
{
    Q_OBJECT
public:
    struct Options
    {
        QString clientId;
        // Google's "installed application" secret is not confidential, but it is still configuration.
        QString clientSecret;
        QUrl authorizationUrl{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
        QUrl tokenUrl{QStringLiteral("https://oauth2.googleapis.com/token")};
        QUrl revokeUrl{QStringLiteral("https://oauth2.googleapis.com/revoke")};
        // How long the browser may take before the attempt counts as abandoned.
        std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};
        std::chrono::milliseconds requestTimeLimit{std::chrono::seconds(30)};

        // The deployment's client id; VORAK_GOOGLE_CLIENT_SECRET, VORAK_GOOGLE_AUTH_URL,
        // VORAK_GOOGLE_TOKEN_URL and VORAK_GOOGLE_REVOKE_URL override the rest.
        static Options fromEnvironment();
    };

    explicit DesktopGoogleSignIn(Options options);
    ~DesktopGoogleSignIn() override;

    // Absent when the user declines, closes the browser (time limit) or cancel() is called.
    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes) override;
    // Revokes the access token of the last sign-in; failures are ignored.
    QCoro::Task<> disconnect() override;
    // Ends a pending sign-in with an absent account.
    void cancel() override;

private:
    Options m_options;
    QString m_lastAccessToken;
    QPointer<Completion> m_pending;
};

void registerDesktopGoogleSignIn(PluginRegistrar& registrar);
