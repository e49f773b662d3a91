// The account operations as the screens use them: routing after the user check,
// messages of the Google flow, the password check, and deletion that fails.

#include "coro_test.h"
#include "sign_in_test_support.h"

#include "main/my_app.h"
#include "models/auth_users.h"
#include "router/page.h"
#include "services/auth/authentication.h"
#include "views/auth/sign_in_flow.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"
#include "widgets/overlay_toast.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"

#include <QTest>

using signin_test::SignInFixture;

namespace {

// Plays both the sign-in service and the REST server.
ScriptedResponse stubAnswer(const RecordedRequest& request, int authUserStatus)
{
    // Requests are told apart only by a substring or prefix of their path, so the order of these
    // checks decides which answer a path gets. Any path not matched falls through to 404 at the
    // end.
    if (request.path.contains(QLatin1String("accounts:signInWithPassword")))
        return {
            200,
            R"({"localId":"u1","email":"ana@example.com","idToken":"id-1","refreshToken":"r-1","expiresIn":"3600"})"};
    if (request.path.contains(QLatin1String("accounts:lookup")))
        return {
            200,
            R"({"users":[{"localId":"u1","email":"ana@example.com","providerUserInfo":[{"providerId":"password","email":"ana@example.com"}]}]})"};
    if (request.path.contains(QLatin1String("securetoken.googleapis.com")))
        return {400, R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})"};
    if (request.path.contains(QLatin1String("accounts:delete")))
        return {400, R"({"error":{"code":400,"message":"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"}})"};
    // Only the user-record endpoint takes its status from the caller, so a test can make the
    // backend fail while sign-in keeps succeeding.
    if (request.path.startsWith(QLatin1String("/auth_user/")))
        return {authUserStatus, R"({"auth_user":{"_id":{"$oid":"6650aa"},"uid":"u1","email":"ana@example.com"}})"};
    return {404, "{}"};
}

} // namespace

class TestAuthentication : public QObject
{
    Q_OBJECT
private slots:
    // The backend address is taken from the environment here, and the comparison confirms the
    // deployment settings now point at the fixture's server.
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_f.server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_f.server.baseUrl());
    }
    void init()
    {
        // Reset for each test and data row, because userCheckRoutes changes it; the lambda reads
        // the member through this, so a later change still reaches the stub.
        m_authUserStatus = 200;
        m_f.setUp([this](const RecordedRequest& r) { return stubAnswer(r, m_authUserStatus); });
        QVERIFY(m_f.showApp());
        // Each test starts with /auth_email as the only route, which the "after a screen" row
        // expects to stay untouched.
        m_f.app->navigator()->replaceAll(QStringLiteral("/auth_email"));
    }
    void cleanup() { m_f.tearDown(); }

    void userCheckRoutes_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("fromSplash");
        QTest::addColumn<int>("serverStatus");
        QTest::addColumn<QString>("route");
        // Codes: 0 means the screen gets no arguments, 1 means arguments with a null user record,
        // 2 means arguments carrying the record fetched from /auth_user/.
        QTest::addColumn<int>("arguments"); // 0 none, 1 without user record, 2 with it
        QTest::newRow("offline with a remembered user") << true << false << true << 200 << "/home" << 0;
        QTest::newRow("offline, nobody") << false << false << true << 200 << "/auth" << 0;
        QTest::newRow("online, nobody, from the splash") << false << true << true << 200 << "/auth" << 0;
        QTest::newRow("online, nobody, after a screen: nothing") << false << true << false << 200 << "/auth_email" << 0;
        QTest::newRow("signed in, record fetched") << true << true << false << 200 << "/home" << 2;
        // A 500 from the user-record endpoint still lands on /home, but with arguments lacking the
        // record.
        QTest::newRow("signed in, server unreachable") << true << true << false << 500 << "/home" << 1;
        // The remembered session was revoked elsewhere: renewing its token ends it.
        QTest::newRow("session ended since the last run") << true << true << true << 200 << "/auth" << 0;
    }
    void userCheckRoutes()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, online);
        QFETCH(bool, fromSplash);
        QFETCH(int, serverStatus);
        QFETCH(QString, route);
        QFETCH(int, arguments);
        if (signedIn)
            QVERIFY(runTask(m_f.client->signInWithEmailAndPassword("ana@example.com", "secret1"))->value);
        // Only this row moves the clock: 2 * 3600 = 7200 seconds is past the 3600-second expiresIn
        // of the signed-in token, so the check must renew it and the stub rejects the refresh with
        // INVALID_REFRESH_TOKEN.
        if (QByteArray(QTest::currentDataTag()).startsWith("session ended")) {
            const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
            m_f.client->setClock([later] { return later; });
        }
        m_f.env->connectivity->online = online;
        m_authUserStatus = serverStatus;
        runTask(SignInFlow::checkUser(m_f.app->navigator()->top(), fromSplash));
        // A one-entry history shows the check replaced the whole stack instead of pushing onto it.
        QCOMPARE(m_f.app->navigator()->history(), QStringList{route});
        const ScreenArgumentsPtr given = m_f.app->navigator()->top()->screenArguments();
        QCOMPARE(given != nullptr, arguments > 0);
        if (given)
            QCOMPARE(given->authUser != nullptr, arguments == 2);
        if (arguments == 2)
            QCOMPARE(given->authUser->id.value_or(QString()), QStringLiteral("6650aa"));
    }

    void googleClosedWithoutAnAccount()
    {
        QPointer<Page> screen = m_f.app->navigator()->top();
        auto outcome = runTask(SignInFlow::signInWithGoogle(screen));
        // An outer value holding an empty optional is how the flow reports that no account was
        // chosen, as opposed to no value at all.
        QVERIFY(outcome->value && !outcome->value->has_value());
        QCOMPARE(Snackbar::currentText(screen), QStringLiteral("Login cancelado pelo usuário."));
        // A cancelled Google sign-in leaves the user on the same screen.
        QCOMPARE(m_f.app->navigator()->history(), QStringList{"/auth_email"});
    }

    void googleWithoutNetwork()
    {
        m_f.env->connectivity->online = false;
        QPointer<Page> screen = m_f.app->navigator()->top();
        runTask(SignInFlow::signInWithGoogle(screen));
        // With connectivity off, the message appears on the screen that started the flow.
        QCOMPARE(Snackbar::currentText(screen), QStringLiteral("Sem conexão com a internet"));
    }

    void failedGoogleLinkShowsTheErrorToast()
    {
        QVERIFY(runTask(m_f.client->signInWithEmailAndPassword("ana@example.com", "secret1"))->value);
        m_f.google->account =
            GoogleAccount{QStringLiteral("ana@gmail.com"), QStringLiteral("bad"), QStringLiteral("bad")};
        // Only signInWithIdp is overridden; every other path still gets the usual stub answers and
        // the current user-record status.
        m_f.server.script = [this](const RecordedRequest& r) {
            if (r.path.contains(QLatin1String("accounts:signInWithIdp")))
                return ScriptedResponse{400, R"({"error":{"code":400,"message":"INVALID_IDP_RESPONSE : bad token"}})"};
            return stubAnswer(r, m_authUserStatus);
        };
        QPointer<Page> screen = m_f.app->navigator()->top();
        auto outcome = runTask(SignInFlow::linkInWithGoogle(screen));
        QVERIFY(outcome->value && !outcome->value->has_value());
        QCOMPARE(OverlayToast::currentText(screen),
                 QStringLiteral("Error occurred while accessing credentials. Try again."));
    }

    void changingThePasswordWithAWrongOneChangesNothing()
    {
        // This test talks to a real sign-in emulator instead of the fixture's server, so it is
        // skipped when no emulator address is set.
        if (qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"))
            QSKIP("needs the sign-in emulator (scripts/test starts it)");
        FirebaseAuthClient::Settings settings = FirebaseAuthClient::Settings::fromDeployment();
        FirebaseAuthClient real(settings);
        // The shared Authentication now uses the real client; the last line of this test hands it
        // back to the fixture's client for later tests.
        Authentication::instance().useClient(&real);
        // The millisecond timestamp gives each run a new address, so accounts left by earlier runs
        // do not collide.
        const QString email = QStringLiteral("pw.%1@example.com").arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(runTask(real.createUserWithEmailAndPassword(email, "Secret#123"))->value);

        auto changed = runTask(SignInFlow::changePassword(email, "Wrong#123", "Other#456"));
        QCOMPARE(changed->value, std::optional<bool>(false));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Toast);
        // A wrong current password is reported as a toast in the progress overlay, and
        // changePassword yields false, not an empty result.
        QCOMPARE(ProgressOverlay::text(), QStringLiteral("Erro na senha"));
        // The old password still opens the account.
        QVERIFY(runTask(real.signInWithEmailAndPassword(email, "Secret#123"))->value);
        QCOMPARE(runTask(SignInFlow::changePassword(email, "Secret#123", "Other#456"))->value,
                 std::optional<bool>(true));
        QVERIFY(runTask(real.signInWithEmailAndPassword(email, "Other#456"))->value);
        // The created account is deleted so the emulator is not left with it.
        runTask(real.deleteAccount());
        Authentication::instance().useClient(m_f.client.get());
    }

    void failedDeletionStillSignsOut()
    {
        QVERIFY(runTask(m_f.client->signInWithEmailAndPassword("ana@example.com", "secret1"))->value);
        QPointer<Page> screen = m_f.app->navigator()->top();
        // The stub answers accounts:delete with CREDENTIAL_TOO_OLD_LOGIN_AGAIN, so this deletion
        // fails.
        runTask(SignInFlow::deleteAccount(screen));
        // Despite the failed deletion the user is signed out, Google is disconnected once and the
        // stack is reset to "/".
        QVERIFY(!m_f.client->currentUser());
        QCOMPARE(m_f.google->disconnects, 1);
        QCOMPARE(m_f.app->navigator()->history(), QStringList{"/"});
        // Why it failed stays in sight over the screen that follows.
        QCOMPARE(
            Snackbar::currentText(m_f.app.get()),
            QStringLiteral("This operation is sensitive and requires a recent sign-in. (auth/requires-recent-login)"));
        QVERIFY(m_f.app->findChild<QWidget*>("snackbar")->isVisible());
    }

private:
    SignInFixture m_f;
    // Read by the stub on every request, so a test may change it after setUp.
    int m_authUserStatus = 200;
};

// QTEST_MAIN builds the application object and runs each private slot, with init and cleanup
// around every test and data row.
QTEST_MAIN(TestAuthentication)
#include "test_authentication.moc"
