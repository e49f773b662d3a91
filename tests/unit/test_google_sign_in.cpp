// Google Sign-In on the desktop against a fake Google: a loopback token and revoke
// endpoint, and a browser that answers the authorization page as the user would.

#include "coro_test.h"
#include "fake_facilities.h"
#include "recording_server.h"

#include "platform/desktop/desktop_google_sign_in.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

const QString kClientId = QStringLiteral("desktop-client.apps.example");
// '+' and '/' are what Qt 6.4 leaves percent-encoded on the way to the token endpoint.
const QString kCode = QStringLiteral("4/0Ab+Cd/eF+gH");
// Both the code and the access token contain '+' and '/'. parseForm turns a bare '+' into a space,
// so the code check and the revoke check fail unless the client percent-encodes these values.
const QString kAccessToken = QStringLiteral("ya29.access/token+1");
const QString kEmail = QStringLiteral("cutelaria@example.com.br");

// Base64url without '=' padding is the encoding of JWT segments and of the S256 code challenge
// compared below.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Builds a header with alg "none", the claims, and an empty signature after the trailing '.', so
// the token keeps the three-part JWT shape. Its email claim is the value the first test expects in
// the account.
QString unsignedIdToken()
{
    const QJsonObject claims{{QStringLiteral("email"), kEmail}, {QStringLiteral("sub"), QStringLiteral("1234")}};
    return QString::fromLatin1(base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
                               base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
}

// As a web server reads application/x-www-form-urlencoded: '+' is a space.
QHash<QString, QString> parseForm(const QByteArray& body)
{
    // '+' is replaced before percent-decoding, so only %2B yields a plus sign. A repeated key
    // keeps its last value, because QHash::insert replaces.
    QHash<QString, QString> form;
    for (QByteArray pair : body.split('&')) {
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        form.insert(QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return form;
}

QString asked(const QUrl& url, const QString& key)
{
    // FullyDecoded gives the plain parameter text, which is what the checks compare against.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// Plays the system browser: remembers the authorization page it was sent to and,
// as the user's choice, comes back to the loopback address or not at all.
class PlayingBrowser : public UrlLauncher
{
public:
    // ChooseAccount comes back with kCode, Decline comes back with error=access_denied, and
    // StayAway never visits the redirect address.
    enum class Choice { ChooseAccount, Decline, StayAway };
    Choice choice = Choice::ChooseAccount;
    // Runs inside launch before any redirect is made, so a test can act while the sign-in is
    // waiting on the browser.
    std::function<void()> afterLaunch;

    QUrl authorizationUrl;
    // Stays 0 until the redirect's reply finishes. The first test polls on it.
    int pageStatus = 0;
    QByteArray pageType;
    QByteArray page;

    QCoro::Task<bool> launch(QUrl url) override
    {
        // Recorded before anything else, so even StayAway leaves the authorization URL for the
        // test to inspect.
        authorizationUrl = url;
        if (afterLaunch)
            afterLaunch();
        if (choice == Choice::StayAway)
            co_return true;

        // Encoded as Google encodes it: %2B and %2F in the code.
        const QByteArray state = QUrl::toPercentEncoding(asked(url, QStringLiteral("state")));
        const QByteArray query = choice == Choice::ChooseAccount
                                     ? "code=" + QUrl::toPercentEncoding(kCode) + "&state=" + state +
                                           "&scope=email%20openid&authuser=0&prompt=consent"
                                     : "error=access_denied&state=" + state;
        // The redirect goes to the redirect_uri the sign-in put in the authorization URL, with its
        // query replaced by the answer.
        QUrl redirect(asked(url, QStringLiteral("redirect_uri")));
        redirect.setQuery(QString::fromLatin1(query));
        QNetworkReply* reply = m_network.get(QNetworkRequest(redirect));
        // The reply is the connection's context and deletes itself later, once the page fields
        // have been copied out.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            pageStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            pageType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            page = reply->readAll();
            reply->deleteLater();
        });
        // launch reports success without waiting for the page. The page fields fill in later, on
        // the event loop.
        co_return true;
    }

private:
    QNetworkAccessManager m_network;
};

// The token endpoint answers only a complete, correct exchange; the revoke endpoint always fails.
struct FakeGoogle
{
    // Every request to the server is recorded, then answered by answer() through the script set in
    // the constructor.
    RecordingServer server;
    std::shared_ptr<PlayingBrowser> browser = std::make_shared<PlayingBrowser>();
    FakePlatform platform;
    int tokenStatus = 200;
    bool tokenSilent = false; // the token endpoint takes the exchange and never answers

    FakeGoogle()
    {
        // Registers the browser as the UrlLauncher in the fake platform's registry. The test keeps
        // its own pointer to it through the shared_ptr.
        platform.registry.provide<UrlLauncher>(browser);
        server.script = [this](const RecordedRequest& request) { return answer(request); };
    }

    // All three endpoints point at the recording server. timeLimit bounds the whole sign-in and
    // defaults to one minute.
    DesktopGoogleSignIn::Options options(std::chrono::milliseconds timeLimit = 1min) const
    {
        DesktopGoogleSignIn::Options options;
        options.clientId = kClientId;
        options.authorizationUrl = QUrl(server.baseUrl() + QStringLiteral("/auth"));
        options.tokenUrl = QUrl(server.baseUrl() + QStringLiteral("/token"));
        options.revokeUrl = QUrl(server.baseUrl() + QStringLiteral("/revoke"));
        options.timeLimit = timeLimit;
        return options;
    }

    // Matches the exact path only, so "/token" and "/revoke" are counted apart.
    QList<RecordedRequest> requestsTo(const QString& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

private:
    // Revoke is answered 500 whatever it carries. After that, silence and then a forced status are
    // checked before any validation, so tokenStatus 400 fails even a correct exchange.
    ScriptedResponse answer(const RecordedRequest& request) const
    {
        const auto error = [](int status, const QString& description) {
            const QJsonObject body{{QStringLiteral("error"), QStringLiteral("invalid_grant")},
                                   {QStringLiteral("error_description"), description}};
            return ScriptedResponse{status, QJsonDocument(body).toJson(QJsonDocument::Compact)};
        };
        if (request.path == QStringLiteral("/revoke"))
            return ScriptedResponse{500, "{}"};
        if (tokenSilent)
            return ScriptedResponse{200, "{}", "application/json", true};
        if (tokenStatus != 200)
            return error(tokenStatus, QStringLiteral("Bad Request"));

        const QHash<QString, QString> form = parseForm(request.body);
        const QUrl& authorization = browser->authorizationUrl;
        const QString verifier = form.value(QStringLiteral("code_verifier"));
        // A PKCE verifier must be 43 to 128 unreserved characters. The pattern is static, so it is
        // compiled once.
        static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
        // Every wrong field is collected and reported together in error_description, so one
        // failure names all the problems.
        QStringList wrong;
        if (request.method != "POST")
            wrong << QStringLiteral("method");
        if (form.value(QStringLiteral("grant_type")) != QStringLiteral("authorization_code"))
            wrong << QStringLiteral("grant_type");
        // The received code is appended, so a failure shows how the code was mangled on its way.
        if (form.value(QStringLiteral("code")) != kCode)
            wrong << QStringLiteral("code ") + form.value(QStringLiteral("code"));
        if (form.value(QStringLiteral("client_id")) != kClientId)
            wrong << QStringLiteral("client_id");
        if (form.value(QStringLiteral("redirect_uri")) != asked(authorization, QStringLiteral("redirect_uri")))
            wrong << QStringLiteral("redirect_uri");
        // For S256, the base64url SHA-256 of the verifier must equal the code_challenge the
        // sign-in put in the authorization URL.
        if (!unreserved.match(verifier).hasMatch() ||
            base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)) !=
                asked(authorization, QStringLiteral("code_challenge")).toLatin1())
            wrong << QStringLiteral("code_verifier");
        if (!wrong.isEmpty())
            return error(400, wrong.join(QStringLiteral(", ")));

        // The success answer carries both tokens. expires_in and scope come back the way a token
        // endpoint sends them.
        const QJsonObject tokens{{QStringLiteral("access_token"), kAccessToken},
                                 {QStringLiteral("id_token"), unsignedIdToken()},
                                 {QStringLiteral("expires_in"), 3599},
                                 {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                 {QStringLiteral("scope"), QStringLiteral("openid email")}};
        return ScriptedResponse{200, QJsonDocument(tokens).toJson(QJsonDocument::Compact)};
    }
};

} // namespace

class TestGoogleSignIn : public QObject
{
    Q_OBJECT
private slots:
    void choosingAnAccountGivesBothTokensAndTheEmail()
    {
        FakeGoogle google;
        DesktopGoogleSignIn signIn(google.options());

        // runTask drives the coroutine to its end. done and error report how it ended, the outer
        // value is set when the task returned, and the inner optional holds an account only when
        // one was chosen.
        auto outcome = runTask(signIn.signIn({QStringLiteral("email")}));
        QVERIFY2(outcome->done, "sign-in did not finish");
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QVERIFY(outcome->value && outcome->value->has_value());
        const GoogleAccount account = **outcome->value;
        QCOMPARE(account.accessToken, kAccessToken);
        QCOMPARE(account.idToken, unsignedIdToken());
        QCOMPARE(account.email, kEmail);

        const QUrl authorization = google.browser->authorizationUrl;
        // Without its query, the authorization URL must be exactly the configured "/auth"
        // endpoint.
        QCOMPARE(authorization.adjusted(QUrl::RemoveQuery), google.options().authorizationUrl);
        QCOMPARE(asked(authorization, QStringLiteral("client_id")), kClientId);
        QCOMPARE(asked(authorization, QStringLiteral("response_type")), QStringLiteral("code"));
        QCOMPARE(asked(authorization, QStringLiteral("prompt")), QStringLiteral("select_account"));
        QCOMPARE(asked(authorization, QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        QVERIFY(!asked(authorization, QStringLiteral("state")).isEmpty());
        const QStringList scopes = asked(authorization, QStringLiteral("scope")).split(QLatin1Char(' '));
        QVERIFY2(scopes.contains(QStringLiteral("email")) && scopes.contains(QStringLiteral("openid")),
                 qPrintable(scopes.join(QLatin1Char(' '))));
        // The redirect must be a plain-http loopback address at the root path, where the sign-in
        // listens for the browser.
        const QUrl redirect(asked(authorization, QStringLiteral("redirect_uri")));
        QCOMPARE(redirect.scheme(), QStringLiteral("http"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.path(), QStringLiteral("/"));

        // The browser tab is told, in both languages, that it may be closed.
        QTRY_VERIFY(google.browser->pageStatus != 0);
        QCOMPARE(google.browser->pageStatus, 200);
        QVERIFY(google.browser->pageType.startsWith("text/html"));
        const QString page = QString::fromUtf8(google.browser->page);
        QVERIFY2(page.contains(QStringLiteral("fechar esta aba")) && page.contains(QStringLiteral("close this tab")),
                 qPrintable(page));
    }

    // StayAway with 300 ms can end only by the time limit. The cancel row keeps 60 s, so only the
    // cancel can end it within the test.
    void endsWithoutAnAccount_data()
    {
        QTest::addColumn<PlayingBrowser::Choice>("choice");
        QTest::addColumn<bool>("cancelFromTheApplication");
        QTest::addColumn<int>("timeLimitMs");
        QTest::newRow("user declines") << PlayingBrowser::Choice::Decline << false << 60000;
        QTest::newRow("browser never comes back") << PlayingBrowser::Choice::StayAway << false << 300;
        QTest::newRow("cancelled in the application") << PlayingBrowser::Choice::StayAway << true << 60000;
    }
    void endsWithoutAnAccount()
    {
        QFETCH(PlayingBrowser::Choice, choice);
        QFETCH(bool, cancelFromTheApplication);
        QFETCH(int, timeLimitMs);
        FakeGoogle google;
        DesktopGoogleSignIn signIn(google.options(std::chrono::milliseconds(timeLimitMs)));
        google.browser->choice = choice;
        if (cancelFromTheApplication)
            google.browser->afterLaunch = [&signIn] { signIn.cancel(); };

        auto outcome = runTask(signIn.signIn({QStringLiteral("email")}));
        QVERIFY2(outcome->done, "sign-in did not finish");
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QVERIFY(outcome->value);
        QVERIFY(!outcome->value->has_value());
        // In every row, no token exchange may be attempted.
        QVERIFY(google.requestsTo(QStringLiteral("/token")).isEmpty());
    }

    // Every row sets tokenStatus to 400. The unreachable row never reaches it, and the silent
    // row's tokenSilent is checked first.
    void failedTokenExchangeIsAPlatformError_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("silent");
        QTest::newRow("token endpoint answers 400") << true << false;
        QTest::newRow("token endpoint unreachable") << false << false;
        QTest::newRow("token endpoint silent past the request limit") << true << true;
    }
    void failedTokenExchangeIsAPlatformError()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, silent);
        FakeGoogle google;
        google.tokenStatus = 400;
        google.tokenSilent = silent;
        DesktopGoogleSignIn::Options options = google.options();
        // The per-request limit of 300 ms is far below the one-minute sign-in limit, so the silent
        // row ends on the request limit.
        options.requestTimeLimit = 300ms;
        if (!reachable) {
            // A port that was free a moment ago: the connection is refused.
            QTcpServer closed;
            // The system picks a free port, and closing right after leaves nothing listening on
            // it.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            options.tokenUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(closed.serverPort()));
            closed.close();
        }
        DesktopGoogleSignIn signIn(options);

        auto outcome = runTask(signIn.signIn({QStringLiteral("email")}));
        QVERIFY2(outcome->done, "sign-in did not finish");
        // Each failure must come out as an error whose text starts with this platform exception
        // code.
        QVERIFY2(QString::fromStdString(outcome->error).startsWith(QStringLiteral("PlatformException(sign_in_failed,")),
                 outcome->error.c_str());
    }

    void disconnectRevokesTheLastTokenOnceAndIgnoresFailure()
    {
        FakeGoogle google;
        DesktopGoogleSignIn signIn(google.options());
        auto signedIn = runTask(signIn.signIn({QStringLiteral("email")}));
        QVERIFY(signedIn->value && signedIn->value->has_value());

        // The first disconnect posts the access token to the revoke endpoint and finishes without
        // error, despite the 500.
        auto first = runTask(signIn.disconnect());
        QVERIFY2(first->done && first->error.empty(), first->error.c_str());
        const QList<RecordedRequest> revokes = google.requestsTo(QStringLiteral("/revoke"));
        QCOMPARE(revokes.size(), 1);
        QCOMPARE(revokes.first().method, QByteArray("POST"));
        // The token is read with form decoding, so the '+' and '/' in kAccessToken must have been
        // escaped.
        QCOMPARE(parseForm(revokes.first().body).value(QStringLiteral("token")), kAccessToken);

        // Forgotten after the first attempt, although Google answered 500.
        auto second = runTask(signIn.disconnect());
        QVERIFY2(second->done && second->error.empty(), second->error.c_str());
        // The second disconnect sends nothing, so the total number of revokes stays at one.
        QCOMPARE(google.requestsTo(QStringLiteral("/revoke")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestGoogleSignIn)
#include "test_google_sign_in.moc"
