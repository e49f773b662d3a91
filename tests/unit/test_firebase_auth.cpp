// The sign-in client against the Firebase Auth Emulator (accounts cleared
// between cases), plus a recording stub for answers the emulator never gives.

#include "coro_test.h"
#include "fake_facilities.h"
#include "memory_credential_store.h"
#include "recording_server.h"

#include "platform/credential_store.h"
#include "platform/desktop/keychain_credential_store.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth/firebase_auth_exception.h"
#include "utils/deployment_settings.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPassword = QStringLiteral("secret123");

QString emulatorHost()
{
    return qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
}

QString projectPath(const QString& what)
{
    return QStringLiteral("/emulator/v1/projects/%1/%2").arg(DeploymentSettings::current().firebase.projectId, what);
}

// An emulator-only endpoint (no key, no auth); absent when nothing answers.
QCoro::Task<std::optional<QJsonObject>> emulatorCall(QByteArray verb, QString path, QJsonObject body)
{
    static QNetworkAccessManager* network = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(QStringLiteral("http://") + emulatorHost() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(5000);
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson();
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, verb, payload));
    co_await reply.get();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
        co_return std::nullopt;
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

std::optional<QJsonObject> emulator(QByteArray verb, QString path, QJsonObject body = {})
{
    const auto outcome = runTask(emulatorCall(std::move(verb), std::move(path), std::move(body)));
    return outcome->value ? *outcome->value : std::nullopt;
}

// The last code the emulator "mailed" to this address for this purpose.
QString oobCode(const QString& email, const QString& requestType)
{
    QString code;
    const auto answer = emulator("GET", projectPath(QStringLiteral("oobCodes")));
    for (const QJsonValue& entry : answer.value_or(QJsonObject()).value(QStringLiteral("oobCodes")).toArray()) {
        const QJsonObject oob = entry.toObject();
        if (oob.value(QStringLiteral("email")).toString() == email &&
            oob.value(QStringLiteral("requestType")).toString() == requestType)
            code = oob.value(QStringLiteral("oobCode")).toString();
    }
    return code;
}

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An unsigned ID token of the kind the emulator accepts from any identity provider.
QString fakeIdpToken(const QString& sub, const QString& email, bool emailVerified)
{
    const QJsonObject claims{{"sub", sub}, {"email", email}, {"email_verified", emailVerified}, {"name", "Gina G"}};
    return QString::fromLatin1(base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
                               base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
}

struct Failure
{
    bool done = false;
    QString code;
    QString message;
    QString what;
};

template <class T> QCoro::Task<> captureFailure(QCoro::Task<T> task, std::shared_ptr<Failure> failure)
{
    try {
        co_await task;
    } catch (const FirebaseAuthException& e) {
        failure->code = e.code();
        failure->message = e.message();
        failure->what = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        failure->code = QStringLiteral("not a sign-in error: ") + QString::fromUtf8(e.what());
    }
    failure->done = true;
}

template <class T> Failure failureOf(QCoro::Task<T> task)
{
    auto failure = std::make_shared<Failure>();
    captureFailure(std::move(task), failure);
    if (!QTest::qWaitFor([&] { return failure->done; }, 15000))
        failure->code = QStringLiteral("<no answer>");
    return *failure;
}

// The sign-in error code the task ends with; empty when it succeeds.
template <class T> QString errorCode(QCoro::Task<T> task)
{
    return failureOf(std::move(task)).code;
}

// The task's value; a default one (and a warning) when it fails, so the comparison after it fails.
template <class T> T result(QCoro::Task<T> task)
{
    const auto outcome = runTask(std::move(task));
    if (!outcome->value)
        qWarning("task failed: %s", outcome->done ? outcome->error.c_str() : "no answer");
    return outcome->value.value_or(T{});
}

QStringList providerIds(FirebaseAuthClient& client)
{
    QStringList ids;
    for (const auto& provider : result(client.providerData()).value_or(QList<FirebaseAuthClient::ProviderInfo>()))
        ids << provider.providerId;
    ids.sort();
    return ids;
}

QString tokenOf(FirebaseAuthClient& client)
{
    return result(client.idToken()).value_or(QString());
}

SignedInUser userOf(const FirebaseAuthClient& client)
{
    return client.currentUser().value_or(SignedInUser{});
}

#define VERIFY_OK(outcome)                                                                                             \
    do {                                                                                                               \
        const auto o_ = (outcome);                                                                                     \
        QVERIFY2(o_->done && o_->error.empty(), o_->done ? o_->error.c_str() : "no answer");                           \
    } while (false)

#define REQUIRE_EMULATOR()                                                                                             \
    if (!m_emulatorUp)                                                                                                 \
    QSKIP("No Firebase Auth Emulator: set FIREBASE_AUTH_EMULATOR_HOST to a running one (scripts/test does).")

QByteArray signedInAnswer(const QByteArray& idToken, const QByteArray& refreshToken)
{
    return R"({"localId":"uid-1","email":"ana@example.com","idToken":")" + idToken + R"(","refreshToken":")" +
           refreshToken + R"(","expiresIn":"3600"})";
}

QByteArray serverError(const QByteArray& message)
{
    return R"({"error":{"code":400,"message":")" + message + R"("}})";
}

} // namespace

class TestFirebaseAuth : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::shared_ptr<MemoryCredentialStore> m_store;
    bool m_emulatorUp = false;
    QString m_suffix = QString::number(QDateTime::currentMSecsSinceEpoch());

    QString address(const QString& name) const { return QStringLiteral("%1.%2@example.com").arg(name, m_suffix); }

    std::unique_ptr<FirebaseAuthClient> emulatorClient() const
    {
        FirebaseAuthClient::Settings settings;
        settings.apiKey = DeploymentSettings::current().firebase.apiKey;
        settings.emulatorHost = emulatorHost();
        return std::make_unique<FirebaseAuthClient>(settings);
    }

    static std::unique_ptr<FirebaseAuthClient> stubClient(const RecordingServer& server)
    {
        FirebaseAuthClient::Settings settings;
        settings.apiKey = QStringLiteral("stub-key");
        settings.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        return std::make_unique<FirebaseAuthClient>(settings);
    }

private slots:
    void initTestCase()
    {
        m_emulatorUp = !emulatorHost().isEmpty() && emulator("GET", QStringLiteral("/")).has_value();
    }

    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_store = std::make_shared<MemoryCredentialStore>();
        m_platform->registry.provide<CredentialStore>(m_store);
        if (m_emulatorUp)
            QVERIFY(emulator("DELETE", projectPath(QStringLiteral("accounts"))).has_value());
    }

    void cleanup() { m_platform.reset(); }

    void signUpSignInAndOut()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        QSignalSpy changes(client.get(), &FirebaseAuthClient::userChanged);

        const auto created = runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword));
        VERIFY_OK(created);
        QCOMPARE(created->value->email, address("ana"));
        QCOMPARE(userOf(*client).uid, created->value->uid);
        QVERIFY(!tokenOf(*client).isEmpty());

        VERIFY_OK(runTask(client->signOut()));
        QVERIFY(!client->currentUser());
        QVERIFY(tokenOf(*client).isEmpty());
        QVERIFY(m_store->secrets.isEmpty());

        const auto signedIn = runTask(client->signInWithEmailAndPassword(address("ana"), kPassword));
        VERIFY_OK(signedIn);
        QCOMPARE(signedIn->value->uid, created->value->uid);
        QCOMPARE(changes.size(), 3);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("codes"); // either, depending on e-mail enumeration protection

        QTest::newRow("wrong password") << false << "ana"
                                        << "wrong-one" << QStringList{"wrong-password", "invalid-credential"};
        QTest::newRow("unknown address") << false << "nobody" << kPassword
                                         << QStringList{"user-not-found", "invalid-credential"};
        QTest::newRow("no password") << false << "ana"
                                     << "" << QStringList{"missing-password"};
        QTest::newRow("address taken") << true << "ana" << kPassword << QStringList{"email-already-in-use"};
        QTest::newRow("weak password") << true << "bia"
                                       << "123" << QStringList{"weak-password"};
        QTest::newRow("not an address") << true << "" << kPassword << QStringList{"invalid-email"};
    }

    void failures()
    {
        REQUIRE_EMULATOR();
        QFETCH(bool, signUp);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QStringList, codes);
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));
        VERIFY_OK(runTask(client->signOut()));

        const QString target = email.isEmpty() ? QStringLiteral("not-an-email") : address(email);
        const QString code = signUp ? errorCode(client->createUserWithEmailAndPassword(target, password))
                                    : errorCode(client->signInWithEmailAndPassword(target, password));
        QVERIFY2(codes.contains(code), qPrintable(code));
        QVERIFY(!client->currentUser());
    }

    void signInMethodsOfAnAddress()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));
        QCOMPARE(result(client->fetchSignInMethodsForEmail(address("ana"))), QStringList{"password"});
        QCOMPARE(result(client->fetchSignInMethodsForEmail(address("nobody"))), QStringList());
    }

    void passwordResetByEmail()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));
        VERIFY_OK(runTask(client->signOut()));
        client->setLanguageCode(QStringLiteral("pt-BR"));

        VERIFY_OK(runTask(client->sendPasswordResetEmail(address("ana"))));
        const QString code = oobCode(address("ana"), QStringLiteral("PASSWORD_RESET"));
        QVERIFY(!code.isEmpty());
        const QJsonObject reset{{"oobCode", code}, {"newPassword", "changed456"}};
        const auto done = emulator("POST",
                                   QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:resetPassword?key=") +
                                       DeploymentSettings::current().firebase.apiKey,
                                   reset);
        QCOMPARE(done.value_or(QJsonObject()).value("email").toString(), address("ana"));

        QVERIFY(!errorCode(client->signInWithEmailAndPassword(address("ana"), kPassword)).isEmpty());
        QCOMPARE(errorCode(client->signInWithEmailAndPassword(address("ana"), QStringLiteral("changed456"))),
                 QString());
    }

    void emailChangeIsVerifiedFirst()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("bia"), kPassword)));
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));

        QCOMPARE(errorCode(client->verifyBeforeUpdateEmail(address("bia"))), QStringLiteral("email-already-in-use"));
        VERIFY_OK(runTask(client->verifyBeforeUpdateEmail(address("ana.new"))));
        QVERIFY(!oobCode(address("ana"), QStringLiteral("VERIFY_AND_CHANGE_EMAIL")).isEmpty());
        // Nothing changes before the link is opened.
        QCOMPARE(userOf(*client).email, address("ana"));
    }

    void reauthentication()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("bia"), kPassword)));
        const auto ana = runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword));
        VERIFY_OK(ana);
        const QString tokenBefore = tokenOf(*client);

        const QString wrong = errorCode(client->reauthenticateWithPassword(address("ana"), QStringLiteral("nope123")));
        QVERIFY2(wrong == "wrong-password" || wrong == "invalid-credential", qPrintable(wrong));
        QCOMPARE(errorCode(client->reauthenticateWithPassword(address("bia"), kPassword)),
                 QStringLiteral("user-mismatch"));
        QCOMPARE(errorCode(client->reauthenticateWithPassword(address("nobody"), kPassword)),
                 QStringLiteral("user-mismatch"));
        QCOMPARE(userOf(*client).uid, ana->value->uid);
        QCOMPARE(tokenOf(*client), tokenBefore);

        VERIFY_OK(runTask(client->reauthenticateWithPassword(address("ana"), kPassword)));
        QCOMPARE(userOf(*client).uid, ana->value->uid);
    }

    void passwordChange()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));
        QCOMPARE(errorCode(client->updatePassword(QStringLiteral("123"))), QStringLiteral("weak-password"));
        VERIFY_OK(runTask(client->updatePassword(QStringLiteral("changed789"))));
        // The session goes on with the tokens that came with the change.
        QCOMPARE(providerIds(*client), QStringList{"password"});

        auto other = emulatorClient();
        QVERIFY(!errorCode(other->signInWithEmailAndPassword(address("ana"), kPassword)).isEmpty());
        QCOMPARE(errorCode(other->signInWithEmailAndPassword(address("ana"), QStringLiteral("changed789"))), QString());
    }

    void googleAccountGetsAndLosesMethods()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        const QString gmail = QStringLiteral("gina.%1@gmail.com").arg(m_suffix);
        const auto google = OAuthCredential::google(fakeIdpToken("google-sub-" + m_suffix, gmail, true),
                                                    QStringLiteral("fake-google-access-token"));
        const auto user = runTask(client->signInWithCredential(google));
        VERIFY_OK(user);
        QCOMPARE(user->value->email, gmail);
        QCOMPARE(providerIds(*client), QStringList{"google.com"});

        VERIFY_OK(runTask(client->linkWithEmailPassword(gmail, kPassword)));
        QCOMPARE(userOf(*client).uid, user->value->uid);
        QCOMPARE(providerIds(*client), (QStringList{"google.com", "password"}));
        QCOMPARE(result(client->fetchSignInMethodsForEmail(gmail)), (QStringList{"google.com", "password"}));
        QCOMPARE(errorCode(client->linkWithEmailPassword(gmail, kPassword)), QStringLiteral("provider-already-linked"));
        QCOMPARE(errorCode(client->linkWithCredential(google)), QStringLiteral("provider-already-linked"));

        VERIFY_OK(runTask(client->unlink(QStringLiteral("google.com"))));
        QCOMPARE(providerIds(*client), QStringList{"password"});
        QCOMPARE(errorCode(client->unlink(QStringLiteral("google.com"))), QStringLiteral("no-such-provider"));

        // The password now signs into the same account.
        auto other = emulatorClient();
        QCOMPARE(result(other->signInWithEmailAndPassword(gmail, kPassword)).uid, user->value->uid);
    }

    void providerCredentialConflicts()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        // The address already has a password account; the provider does not vouch for it.
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("pat"), kPassword)));
        VERIFY_OK(runTask(client->signOut()));
        const auto unverified = OAuthCredential::google(fakeIdpToken("sub-pat-" + m_suffix, address("pat"), false), {});
        QCOMPARE(errorCode(client->signInWithCredential(unverified)),
                 QStringLiteral("account-exists-with-different-credential"));
        QVERIFY(!client->currentUser());

        // A provider account already linked to someone else.
        const auto taken = OAuthCredential::google(fakeIdpToken("sub-taken-" + m_suffix, address("g"), true), {});
        VERIFY_OK(runTask(client->signInWithCredential(taken)));
        VERIFY_OK(runTask(client->signInWithEmailAndPassword(address("pat"), kPassword)));
        QCOMPARE(errorCode(client->linkWithCredential(taken)), QStringLiteral("credential-already-in-use"));
    }

    void appleLinkSendsTheRawNonce()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("wes"), kPassword)));
        const auto apple = OAuthCredential::apple(fakeIdpToken("001234.apple-" + m_suffix, address("relay"), true),
                                                  QStringLiteral("auth-code"), QStringLiteral("raw-nonce-123"));
        VERIFY_OK(runTask(client->linkWithCredential(apple)));
        QCOMPARE(providerIds(*client), (QStringList{"apple.com", "password"}));
        QCOMPARE(userOf(*client).email, address("wes"));
    }

    void accountDeletion()
    {
        REQUIRE_EMULATOR();
        auto client = emulatorClient();
        VERIFY_OK(runTask(client->createUserWithEmailAndPassword(address("ana"), kPassword)));
        VERIFY_OK(runTask(client->deleteAccount()));
        QVERIFY(!client->currentUser());
        QVERIFY(m_store->secrets.isEmpty());
        const QString code = errorCode(client->signInWithEmailAndPassword(address("ana"), kPassword));
        QVERIFY2(code == "user-not-found" || code == "invalid-credential", qPrintable(code));
        QCOMPARE(errorCode(client->deleteAccount()), QStringLiteral("no-current-user"));
    }

    void aNewInstanceRestoresTheUser()
    {
        REQUIRE_EMULATOR();
        auto first = emulatorClient();
        const auto ana = runTask(first->createUserWithEmailAndPassword(address("ana"), kPassword));
        VERIFY_OK(ana);

        auto second = emulatorClient();
        QSignalSpy changes(second.get(), &FirebaseAuthClient::userChanged);
        VERIFY_OK(runTask(second->restore()));
        QCOMPARE(userOf(*second).uid, ana->value->uid);
        QCOMPARE(userOf(*second).email, address("ana"));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(providerIds(*second), QStringList{"password"});

        // A session the service no longer knows is forgotten when its token is first asked for.
        QVERIFY(emulator("DELETE", projectPath(QStringLiteral("accounts"))).has_value());
        auto third = emulatorClient();
        VERIFY_OK(runTask(third->restore()));
        QCOMPARE(userOf(*third).uid, ana->value->uid);
        QVERIFY(tokenOf(*third).isEmpty());
        QVERIFY(!third->currentUser());
        QVERIFY(m_store->secrets.isEmpty());
    }

    // ---- answers the emulator never gives, from a recording stub ----

    void serverAnswers_data()
    {
        QTest::addColumn<bool>("idp");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("protected wrong password")
            << false << 400 << serverError("INVALID_LOGIN_CREDENTIALS") << "invalid-credential"
            << "";
        QTest::newRow("no password") << false << 400 << serverError("MISSING_PASSWORD") << "missing-password"
                                     << "";
        QTest::newRow("detail after the code")
            << false << 400 << serverError("WEAK_PASSWORD : Password should be at least 6 characters")
            << "weak-password"
            << "Password should be at least 6 characters";
        QTest::newRow("throttled") << false << 400 << serverError("TOO_MANY_ATTEMPTS_TRY_LATER") << "too-many-requests"
                                   << "";
        QTest::newRow("disabled sign-in method")
            << false << 400 << serverError("PASSWORD_LOGIN_DISABLED") << "operation-not-allowed"
            << "";
        QTest::newRow("unlisted code") << false << 400 << serverError("MISSING_OR_INVALID_NONCE")
                                       << "missing-or-invalid-nonce"
                                       << "";
        QTest::newRow("not the service's JSON")
            << false << 502 << QByteArray("<html>Bad gateway</html>") << "network-request-failed"
            << "";
        QTest::newRow("needs confirmation, HTTP 200")
            << true << 200 << QByteArray(R"({"email":"pat@example.com","needConfirmation":true,"localId":"u9"})")
            << "account-exists-with-different-credential"
            << "";
        QTest::newRow("linked elsewhere, HTTP 200")
            << true << 200 << QByteArray(R"({"oauthIdToken":"x","errorMessage":"FEDERATED_USER_ID_ALREADY_LINKED"})")
            << "credential-already-in-use"
            << "";
        QTest::newRow("address taken, HTTP 200")
            << true << 200 << QByteArray(R"({"errorMessage":"EMAIL_EXISTS"})") << "email-already-in-use"
            << "";
    }

    void serverAnswers()
    {
        QFETCH(bool, idp);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        RecordingServer server;
        server.answer(status, body);
        auto client = stubClient(server);

        const Failure failure = idp ? failureOf(client->signInWithCredential(OAuthCredential::google("t", {})))
                                    : failureOf(client->signInWithEmailAndPassword("ana@example.com", kPassword));
        QCOMPARE(failure.code, code);
        if (!message.isEmpty())
            QCOMPARE(failure.message, message);
        QVERIFY(!failure.what.contains(kPassword));
        QVERIFY(!client->currentUser());
    }

    void requestsAndRecentLogin()
    {
        RecordingServer server;
        server.script = [](const RecordedRequest& request) {
            if (request.path.contains("accounts:delete"))
                return ScriptedResponse{400, serverError("CREDENTIAL_TOO_OLD_LOGIN_AGAIN")};
            return ScriptedResponse{200, signedInAnswer("id-1", "refresh-1")};
        };
        auto client = stubClient(server);
        client->setLanguageCode(QStringLiteral("pt-BR"));
        VERIFY_OK(runTask(client->signInWithEmailAndPassword(QStringLiteral("ana@example.com"), kPassword)));

        QCOMPARE(errorCode(client->deleteAccount()), QStringLiteral("requires-recent-login"));
        // The user stays signed in to re-authenticate and try again.
        QCOMPARE(userOf(*client).uid, QStringLiteral("uid-1"));

        QCOMPARE(server.requests.size(), 2);
        const RecordedRequest& signIn = server.requests.at(0);
        QCOMPARE(signIn.method, QByteArray("POST"));
        QCOMPARE(signIn.path,
                 QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=stub-key"));
        QCOMPARE(signIn.header("X-Firebase-Locale"), QByteArray("pt-BR"));
        QCOMPARE(QJsonDocument::fromJson(signIn.body).object(),
                 (QJsonObject{{"email", "ana@example.com"}, {"password", kPassword}, {"returnSecureToken", true}}));
        QCOMPARE(QJsonDocument::fromJson(server.requests.at(1).body).object(), (QJsonObject{{"idToken", "id-1"}}));
    }

    void idpRequestBody()
    {
        RecordingServer server;
        server.answer(200, signedInAnswer("id-1", "refresh-1"));
        auto client = stubClient(server);
        const auto apple = OAuthCredential::apple(QStringLiteral("apple.jwt"), QString(), QStringLiteral("n+1/="));
        VERIFY_OK(runTask(client->signInWithCredential(apple)));
        const QJsonObject body = QJsonDocument::fromJson(server.requests.at(0).body).object();
        QCOMPARE(body.value("postBody").toString(),
                 QStringLiteral("id_token=apple.jwt&providerId=apple.com&nonce=n%2B1%2F%3D"));
        QCOMPARE(body.value("requestUri").toString(), QStringLiteral("http://localhost"));
        QCOMPARE(body.value("returnIdpCredential").toBool(), true);
    }

    void transportFailures_data()
    {
        QTest::addColumn<bool>("silent"); // false: nothing listens
        QTest::newRow("refused") << false;
        QTest::newRow("no answer within the time limit") << true;
    }

    void transportFailures()
    {
        QFETCH(bool, silent);
        RecordingServer server;
        server.script = [](const RecordedRequest&) { return ScriptedResponse{200, "{}", "application/json", true}; };
        FirebaseAuthClient::Settings settings;
        settings.apiKey = QStringLiteral("stub-key");
        settings.emulatorHost =
            silent ? QStringLiteral("127.0.0.1:%1").arg(server.port()) : QStringLiteral("127.0.0.1:1");
        settings.transferTimeout = std::chrono::milliseconds(300);
        FirebaseAuthClient client(settings);
        QCOMPARE(errorCode(client.signInWithEmailAndPassword(QStringLiteral("ana@example.com"), kPassword)),
                 QStringLiteral("network-request-failed"));
    }

    void tokenRenewal()
    {
        RecordingServer server;
        QByteArray refreshAnswer = R"({"id_token":"id-2","refresh_token":"refresh-2","expires_in":"3600"})";
        int refreshStatus = 200;
        server.script = [&](const RecordedRequest& request) {
            if (request.path.startsWith("/securetoken.googleapis.com/v1/token"))
                return ScriptedResponse{refreshStatus, refreshAnswer};
            return ScriptedResponse{200, signedInAnswer("id-1", "refresh+1/=")};
        };
        auto client = stubClient(server);
        QDateTime clock = QDateTime::currentDateTimeUtc();
        client->setClock([&] { return clock; });
        VERIFY_OK(runTask(client->signInWithEmailAndPassword(QStringLiteral("ana@example.com"), kPassword)));

        clock = clock.addSecs(54 * 60);
        QCOMPARE(tokenOf(*client), QStringLiteral("id-1"));
        QCOMPARE(server.requests.size(), 1);

        // Within five minutes of expiry: one renewal, shared by concurrent callers.
        clock = clock.addSecs(2 * 60);
        auto first = runTask(client->idToken(), 0);
        auto second = runTask(client->idToken());
        QVERIFY(QTest::qWaitFor([&] { return first->done; }, 5000));
        QCOMPARE(first->value.value_or(std::nullopt).value_or(QString()), QStringLiteral("id-2"));
        QCOMPARE(second->value.value_or(std::nullopt).value_or(QString()), QStringLiteral("id-2"));
        QCOMPARE(server.requests.size(), 2);
        const RecordedRequest& renewal = server.requests.at(1);
        QCOMPARE(renewal.path, QStringLiteral("/securetoken.googleapis.com/v1/token?key=stub-key"));
        QCOMPARE(renewal.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(renewal.body, QByteArray("grant_type=refresh_token&refresh_token=refresh%2B1%2F%3D"));
        QVERIFY(m_store->secrets.value("firebase.user").contains("refresh-2"));

        // A refresh token the service rejects ends the session.
        clock = clock.addSecs(2 * 3600);
        refreshStatus = 400;
        refreshAnswer = serverError("INVALID_REFRESH_TOKEN");
        QVERIFY(tokenOf(*client).isEmpty());
        QVERIFY(!client->currentUser());
        QVERIFY(m_store->secrets.isEmpty());
    }

    // Restoring reads the store alone; only an answer that ends the session forgets the user.
    void restoredSessionAndPassingOutages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::newRow("service unavailable") << 503 << serverError("UNAVAILABLE") << true;
        QTest::newRow("internal error") << 500 << serverError("INTERNAL_ERROR") << true;
        QTest::newRow("gateway without JSON") << 502 << QByteArray("<html>bad gateway</html>") << true;
        QTest::newRow("throttled") << 400 << serverError("TOO_MANY_ATTEMPTS_TRY_LATER") << true;
        QTest::newRow("refresh token revoked") << 400 << serverError("INVALID_REFRESH_TOKEN") << false;
        QTest::newRow("token expired") << 400 << serverError("TOKEN_EXPIRED") << false;
        QTest::newRow("account disabled") << 400 << serverError("USER_DISABLED") << false;
        QTest::newRow("account deleted") << 400 << serverError("USER_NOT_FOUND") << false;
    }
    void restoredSessionAndPassingOutages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        m_store->secrets.insert("firebase.user", R"({"uid":"uid-1","email":"ana@example.com","refreshToken":"r"})");
        RecordingServer server;
        server.answer(status, body);
        auto client = stubClient(server);
        VERIFY_OK(runTask(client->restore()));
        QCOMPARE(server.requests.size(), 0);
        QCOMPARE(userOf(*client).uid, QStringLiteral("uid-1"));
        QVERIFY(tokenOf(*client).isEmpty());
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(client->currentUser().has_value(), kept);
        QCOMPARE(m_store->secrets.contains("firebase.user"), kept);
    }

    void offlineStartKeepsTheRememberedUser()
    {
        m_store->secrets.insert("firebase.user", R"({"uid":"uid-1","email":"ana@example.com","refreshToken":"r"})");
        FirebaseAuthClient::Settings settings;
        settings.apiKey = QStringLiteral("stub-key");
        settings.emulatorHost = QStringLiteral("127.0.0.1:1"); // nothing listens
        FirebaseAuthClient client(settings);
        VERIFY_OK(runTask(client.restore()));
        QCOMPARE(userOf(client).uid, QStringLiteral("uid-1"));
        QCOMPARE(userOf(client).email, QStringLiteral("ana@example.com"));
        QVERIFY(tokenOf(client).isEmpty());
        QVERIFY(m_store->secrets.contains("firebase.user"));
    }

    void keychainStoreRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("credentials.json"));
        const QString service = QStringLiteral("Vorak Brovantil tests ") + m_suffix;
        KeychainCredentialStore store(service, file);
        QCOMPARE(result(store.write(QStringLiteral("k"), QStringLiteral("s3cr3t"))), true);
        QCOMPARE(result(KeychainCredentialStore(service, file).read(QStringLiteral("k"))).value_or(QString()),
                 QStringLiteral("s3cr3t"));
        // Without a keychain (headless machines) the file holds it, for its owner alone.
        if (QFile::exists(file)) {
            const auto others =
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
            QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        }
        VERIFY_OK(runTask(store.remove(QStringLiteral("k"))));
        QVERIFY(!result(store.read(QStringLiteral("k"))));
    }
};

QTEST_GUILESS_MAIN(TestFirebaseAuth)
#include "test_firebase_auth.moc"
