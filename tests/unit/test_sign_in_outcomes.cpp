// What the sign-in service answers the screens, without any screen: the
// outcomes of a Google sign-in, and where the user check leads.

#include "coro_test.h"
#include "fake_facilities.h"
#include "memory_credential_store.h"
#include "recording_server.h"
#include "scripted_google.h"

#include "models/auth_users.h"
#include "services/auth/authentication.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth/sign_in_session.h"

#include <QTest>

// Runs Authentication's Google sign-in and user check against a scripted Google provider and a
// recording server that stands in for the Firebase REST endpoints and the backend. Each outcome is
// read as status, code, user and message.
class TestSignInOutcomes : public QObject
{
    Q_OBJECT
private slots:
    // Backend requests such as /auth_user/ go to the same loopback server as the Firebase calls.
    void initTestCase() { qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8()); }
    // Builds a fresh platform, Google script and in-memory credential store for each test. The
    // Firebase client is pointed at the server's port through emulatorHost and registered with
    // both SignInSession and Authentication.
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_google = std::make_shared<ScriptedGoogle>();
        m_platform->registry.provide<GoogleSignIn>(m_google);
        m_platform->registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
        m_server.requests.clear();
        // Every request is answered by answer() below, routed by path.
        m_server.script = [](const RecordedRequest& r) { return answer(r); };
        FirebaseAuthClient::Settings settings;
        settings.apiKey = QStringLiteral("test-key");
        settings.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        m_client = std::make_unique<FirebaseAuthClient>(settings);
        SignInSession::setCurrent(m_client.get());
        Authentication::instance().useClient(m_client.get());
    }
    // Detaches the client from Authentication and SignInSession before destroying it, so neither
    // keeps a pointer to a freed client. Teardown runs in the reverse order of init().
    void cleanup()
    {
        Authentication::instance().useClient(nullptr);
        SignInSession::setCurrent(nullptr);
        m_client.reset();
        m_google.reset();
        m_platform.reset();
    }

    // Each row names a situation, the expected AuthOutcome::Status stored as an int, and the
    // expected error code, empty when none is set.
    void googleOutcomes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("signed in") << "account" << int(AuthOutcome::Status::Done) << "";
        QTest::newRow("offline: nothing tried") << "offline" << int(AuthOutcome::Status::Offline) << "";
        QTest::newRow("browser closed") << "closed" << int(AuthOutcome::Status::Cancelled) << "";
        QTest::newRow("service refuses the token")
            << "refused" << int(AuthOutcome::Status::Rejected) << "invalid-credential";
        QTest::newRow("system keychain fails")
            << "keychain" << int(AuthOutcome::Status::Failed) << "keychain-unavailable";
        QTest::newRow("other failure of the provider") << "provider" << int(AuthOutcome::Status::Failed) << "";
    }
    void googleOutcomes()
    {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Starts every row from a working Google account, then changes one thing per situation.
        m_google->account = GoogleAccount{QStringLiteral("ana@gmail.com"), QStringLiteral("id"), QStringLiteral("at")};
        if (situation == "offline")
            m_platform->connectivity->online = false;
        else if (situation == "closed")
            m_google->account.reset();
        else if (situation == "refused")
            m_google->account->idToken = QStringLiteral("bad");
        else if (situation == "keychain")
            m_google->error = PlatformError(QStringLiteral("sign_in_failed"), QStringLiteral("no"),
                                            QStringLiteral("keychain error -25300"));
        else if (situation == "provider")
            m_google->error = PlatformError(QStringLiteral("network_error"), QStringLiteral("down"));

        auto outcome = runTask(Authentication::instance().signInWithGoogle());
        QVERIFY2(outcome->done && outcome->error.empty(), outcome->error.c_str());
        const AuthOutcome& got = *outcome->value;
        QCOMPARE(int(got.status), status);
        QCOMPARE(got.code, code);
        // A user must be present exactly when the outcome is done.
        QCOMPARE(got.user.has_value(), got.done());
        // Offline stops before Google is asked at all. Every other situation asks exactly once.
        QCOMPARE(m_google->signIns, situation == "offline" ? 0 : 1);
        // Other provider failures keep the platform error in the message, in the
        // PlatformException(network_error... form.
        if (situation == "provider")
            QVERIFY(got.message.startsWith(QStringLiteral("PlatformException(network_error")));
    }

    // A check whose screen went away stops before asking the server anything.
    void userCheckStopsWhenNoLongerWanted()
    {
        // Signs in with a password first so checkUser has a session; answer() returns localId u1.
        QVERIFY(runTask(m_client->signInWithEmailAndPassword("ana@example.com", "secret1"))->value);
        const int before = int(m_server.requests.size());
        // A predicate returning false ends the check with nullopt, and the unchanged request count
        // shows the server was never asked.
        auto check = runTask(Authentication::instance().checkUser(true, [] { return false; }));
        QVERIFY(check->done && !check->value->has_value());
        QCOMPARE(int(m_server.requests.size()), before);

        // When wanted, the check reads the /auth_user/ answer and leads to /home with arguments.
        // The user id is taken from _id.$oid, 6650aa.
        auto wanted = runTask(Authentication::instance().checkUser(true, [] { return true; }));
        QVERIFY(wanted->done && wanted->value->has_value());
        const UserCheck& leads = **wanted->value;
        QCOMPARE(leads.route, QStringLiteral("/home"));
        QVERIFY(leads.withArguments && leads.authUser);
        QCOMPARE(leads.authUser->id.value_or(QString()), QStringLiteral("6650aa"));
    }

private:
    // Routes by path: signInWithIdp fails with 400 only when the body carries id_token=bad and
    // otherwise signs in g1. signInWithPassword signs in u1, /auth_user/ returns the backend
    // record, and anything else gets 404.
    static ScriptedResponse answer(const RecordedRequest& request)
    {
        if (request.path.contains(QLatin1String("accounts:signInWithIdp"))) {
            if (request.body.contains("id_token=bad"))
                return {400, R"({"error":{"code":400,"message":"INVALID_IDP_RESPONSE : bad token"}})"};
            return {200, R"({"localId":"g1","email":"ana@gmail.com","idToken":"id-g","refreshToken":"r-g",)"
                         R"("expiresIn":"3600","providerId":"google.com"})"};
        }
        if (request.path.contains(QLatin1String("accounts:signInWithPassword")))
            return {200, R"({"localId":"u1","email":"ana@example.com","idToken":"id-1","refreshToken":"r-1",)"
                         R"("expiresIn":"3600"})"};
        if (request.path.startsWith(QLatin1String("/auth_user/")))
            return {200, R"({"auth_user":{"_id":{"$oid":"6650aa"},"uid":"u1","email":"ana@example.com"}})"};
        return {404, "{}"};
    }

    RecordingServer m_server;
    std::unique_ptr<FakePlatform> m_platform;
    // Shared pointer so the registry and the test can both reach the script. Tests change its
    // account and error, and read its signIns count.
    std::shared_ptr<ScriptedGoogle> m_google;
    std::unique_ptr<FirebaseAuthClient> m_client;
};

QTEST_GUILESS_MAIN(TestSignInOutcomes)
#include "test_sign_in_outcomes.moc"
