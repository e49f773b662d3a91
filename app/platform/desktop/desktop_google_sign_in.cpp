#include "platform/desktop/desktop_google_sign_in.h"

#include "helpers/completion.h"
#include "helpers/http_helper.h"
#include "platform/url_launcher.h"
#include "utils/deployment_settings.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>

#include <array>
#include <memory>
#include <utility>

namespace {

const QString kSignInFailed = QStringLiteral("sign_in_failed");

struct FlowResult
{
    std::optional<GoogleAccount> account;
    std::optional<PlatformError> error;
};

// Base64url without padding of `words` * 4 bytes from the system's secure generator.
QByteArray randomUrlSafe(std::size_t words)
{
    std::array<quint32, 16> buffer{};
    Q_ASSERT(words <= buffer.size());
    QRandomGenerator::system()->fillRange(buffer.data(), qsizetype(words));
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(words * sizeof(quint32)))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Read without verification, for display only: the sign-in service verifies the token itself.
QString emailFromIdToken(const QString& idToken)
{
    const QList<QByteArray> parts = idToken.toLatin1().split('.');
    if (parts.size() < 2)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("email")).toString();
}

PlatformError tokenFailure(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return PlatformError(kSignInFailed, QStringLiteral("Could not reach Google to finish the sign-in"),
                             reply->errorString());
    // Only Google's error fields, never the raw answer.
    const QJsonObject body = QJsonDocument::fromJson(reply->peek(reply->bytesAvailable())).object();
    QString details = body.value(QStringLiteral("error")).toString();
    const QString description = body.value(QStringLiteral("error_description")).toString();
    if (!description.isEmpty())
        details += (details.isEmpty() ? QString() : QStringLiteral(": ")) + description;
    return PlatformError(kSignInFailed, QStringLiteral("Google refused the token exchange (HTTP %1)").arg(status),
                         details);
}

// The reply handler wraps this in <html><head><title>…</title></head><body>…</body></html>.
QString loopbackPage()
{
    return QStringLiteral(
        "<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<style>body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
        "background:#f3f3f3;color:#222;font-family:system-ui,sans-serif}"
        "main{background:#fff;max-width:30em;margin:1em;padding:2em 2.5em;border-radius:10px;"
        "box-shadow:0 2px 8px rgba(0,0,0,.12);text-align:center;line-height:1.5}"
        "p+p{color:#666}</style>"
        "<main><p lang=\"pt-BR\"><strong>Você já pode fechar esta aba e voltar ao aplicativo.</strong></p>"
        "<p lang=\"en\">You can close this tab and return to the application.</p></main>");
}

} // namespace

DesktopGoogleSignIn::Options DesktopGoogleSignIn::Options::fromEnvironment()
{
    Options options;
    options.clientId = DeploymentSettings::current().googleDesktopClientId;
    options.clientSecret = qEnvironmentVariable("VORAK_GOOGLE_CLIENT_SECRET");
    const auto overrideUrl = [](const char* name, QUrl& url) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            url = QUrl(value);
    };
    overrideUrl("VORAK_GOOGLE_AUTH_URL", options.authorizationUrl);
    overrideUrl("VORAK_GOOGLE_TOKEN_URL", options.tokenUrl);
    overrideUrl("VORAK_GOOGLE_REVOKE_URL", options.revokeUrl);
    return options;
}

namespace {

// The token exchanges to `url` still running on the shared client.
QList<QNetworkReply*> runningExchanges(QNetworkAccessManager& network, const QUrl& url)
{
    QList<QNetworkReply*> running;
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        if (reply->isRunning() && reply->request().url() == url)
            running << reply;
    }
    return running;
}

// Deletes (without a finished signal) the exchange an attempt leaves behind.
struct TokenExchangeGuard
{
    QNetworkAccessManager& network;
    QUrl url;
    ~TokenExchangeGuard() { qDeleteAll(runningExchanges(network, url)); }
};

} // namespace

DesktopGoogleSignIn::DesktopGoogleSignIn(Options options) : m_options(std::move(options)) {}

DesktopGoogleSignIn::~DesktopGoogleSignIn()
{
    cancel();
}

void DesktopGoogleSignIn::cancel()
{
    if (Completion* pending = m_pending) {
        QMetaObject::invokeMethod(
            pending, [pending] { pending->complete(FlowResult{}); }, Qt::QueuedConnection);
    }
}

QCoro::Task<std::optional<GoogleAccount>> DesktopGoogleSignIn::signIn(QStringList scopes)
{
    if (m_options.clientId.isEmpty())
        throw PlatformError(kSignInFailed, QStringLiteral("Google sign-in is not configured"),
                            QStringLiteral("no desktop client id"));
    // A new attempt supersedes one the user left behind in the browser.
    cancel();

    // Everything of the attempt lives in this frame, so it outlives nothing and needs nothing of `this`.
    QNetworkAccessManager& network = HttpHelper::client();
    const QUrl tokenUrl = m_options.tokenUrl;
    const std::chrono::milliseconds requestTimeLimit = m_options.requestTimeLimit;
    QOAuthHttpServerReplyHandler handler(QHostAddress::LocalHost, 0);
    if (!handler.isListening())
        throw PlatformError(kSignInFailed, QStringLiteral("Could not open the local address for Google's answer"));
    handler.setCallbackText(loopbackPage());

    QOAuth2AuthorizationCodeFlow flow(&network);
    flow.setReplyHandler(&handler);
    // Ends with the attempt: the token exchange's reply calls back into this frame's handler.
    const TokenExchangeGuard exchangeGuard{network, tokenUrl};
    flow.setClientIdentifier(m_options.clientId);
    flow.setClientIdentifierSharedKey(m_options.clientSecret);
    flow.setAuthorizationUrl(m_options.authorizationUrl);
    flow.setAccessTokenUrl(m_options.tokenUrl);
    // Google returns an ID token only with "openid".
    if (!scopes.contains(QStringLiteral("openid")))
        scopes.prepend(QStringLiteral("openid"));
    flow.setScope(scopes.join(QLatin1Char(' ')));
    flow.setState(QString::fromLatin1(randomUrlSafe(4)));

    // Qt 6.4 has no PKCE: the verifier (43 characters) and its S256 challenge are added here.
    const QByteArray verifier = randomUrlSafe(8);
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Completion done;
    // The token exchange is sent right after its parameters are set; the shared
    // client has no limit of its own, so the exchange gets one here.
    const auto limitTokenExchange = [&network, &done, tokenUrl, requestTimeLimit] {
        QTimer::singleShot(requestTimeLimit, &done, [&network, tokenUrl] {
            for (QNetworkReply* reply : runningExchanges(network, tokenUrl))
                reply->abort();
        });
    };
    flow.setModifyParametersFunction([verifier, challenge, limitTokenExchange](
                                         QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("code_challenge"), challenge);
            parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            parameters->replace(QStringLiteral("prompt"), QStringLiteral("select_account"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            // Qt 6.4 passes the code on half percent-encoded (%2B, %2F stay), which Google rejects.
            const QString code =
                QUrl::fromPercentEncoding(parameters->value(QStringLiteral("code")).toString().toUtf8());
            parameters->replace(QStringLiteral("code"), code);
            parameters->replace(QStringLiteral("code_verifier"), verifier);
            limitTokenExchange();
        }
    });

    m_pending = &done;
    // Completed from the event loop, never inside a signal of the flow that the ending attempt destroys.
    const auto finish = [&done](FlowResult result) {
        QMetaObject::invokeMethod(
            &done, [&done, result] { done.complete(result); }, Qt::QueuedConnection);
    };

    bool granted = false;
    QObject::connect(&flow, &QAbstractOAuth::granted, &done, [&] {
        granted = true;
        GoogleAccount account;
        account.accessToken = flow.token();
        account.idToken = flow.extraTokens().value(QStringLiteral("id_token")).toString();
        account.email = emailFromIdToken(account.idToken);
        finish(FlowResult{account, std::nullopt});
    });
    QObject::connect(
        &flow, &QAbstractOAuth2::error, &done, [&](const QString& error, const QString& description, const QUrl&) {
            if (error == QStringLiteral("access_denied")) {
                finish(FlowResult{});
                return;
            }
            finish(FlowResult{std::nullopt, PlatformError(kSignInFailed, QStringLiteral("Google refused the sign-in"),
                                                          error + QStringLiteral(": ") + description)});
        });
    // The flow itself stays silent when the token exchange fails; the manager sees every answer
    // (of the whole application: only the exchange's count).
    QObject::connect(&network, &QNetworkAccessManager::finished, &done, [&](QNetworkReply* reply) {
        if (reply->request().url() != tokenUrl)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            finish(FlowResult{std::nullopt, tokenFailure(reply)});
            return;
        }
        QMetaObject::invokeMethod(
            &done,
            [&] {
                if (!granted)
                    finish(
                        FlowResult{std::nullopt, PlatformError(kSignInFailed,
                                                               QStringLiteral("Google's answer had no access token"))});
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(m_options.timeLimit, &done, [&] { finish(FlowResult{}); });

    QUrl browserUrl;
    QObject::connect(&flow, &QAbstractOAuth::authorizeWithBrowser, &done, [&](const QUrl& url) { browserUrl = url; });
    flow.grant();

    QPointer<DesktopGoogleSignIn> self(this);
    // Awaited into a variable: GCC 12 mishandles co_await inside an if condition.
    const bool opened = co_await facility<UrlLauncher>().launch(browserUrl);
    if (!opened)
        throw PlatformError(kSignInFailed, QStringLiteral("Could not open the browser for Google sign-in"));

    const FlowResult result = std::any_cast<FlowResult>(co_await done.wait());
    if (result.error)
        throw *result.error;
    if (result.account && self)
        self->m_lastAccessToken = result.account->accessToken;
    co_return result.account;
}

QCoro::Task<> DesktopGoogleSignIn::disconnect()
{
    // Forgotten at once: whatever the answer, there is nothing left to revoke.
    const QString token = std::exchange(m_lastAccessToken, QString());
    if (token.isEmpty())
        co_return;

    const HttpHelper::Headers headers{
        {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}};
    co_await HttpHelper::raw("POST", m_options.revokeUrl.toString(), "token=" + QUrl::toPercentEncoding(token), headers,
                             m_options.requestTimeLimit);
}

void registerDesktopGoogleSignIn(PluginRegistrar& registrar)
{
    registrar.registry().provide<GoogleSignIn>(
        std::make_shared<DesktopGoogleSignIn>(DesktopGoogleSignIn::Options::fromEnvironment()));
}
