#pragma once

// Helpers of the sign-in and account screen tests: a scripted Google sign-in,
// unsigned Google tokens the emulator accepts, unique addresses on a shared
// emulator, typing into the application's fields as a user does, and the frame
// every such test sets up (fakes, a sign-in client, the application window).

#include "gui_test_app.h"
#include "recording_server.h"
#include "scripted_google.h"

#include "main/my_app.h"
#include "platform/google_sign_in.h"
#include "services/auth/authentication.h"
#include "services/auth/firebase_auth_client.h"
#include "widgets/labeled_field.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

namespace signin_test {

// The shared emulator answers slowly while the whole suite runs beside it.
constexpr int kEmulatorWaitMs = 20000;

// An address nobody else on the shared emulator uses.
inline QString uniqueEmail(const QString& prefix)
{
    return QStringLiteral("%1.%2.%3@example.com")
        .arg(prefix)
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->bounded(100000));
}

// The unsigned token that the sign-in emulator takes for a Google account.
inline QString fakeGoogleIdToken(const QString& subject, const QString& email)
{
    const auto part = [](const QJsonObject& object) {
        return QJsonDocument(object)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("none")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    QJsonObject claims{
        {QStringLiteral("sub"), subject}, {QStringLiteral("email"), email}, {QStringLiteral("email_verified"), true}};
    return QString::fromLatin1(part(header) + '.' + part(claims) + '.');
}

inline GoogleAccount fakeGoogleAccount(const QString& email)
{
    return GoogleAccount{email, fakeGoogleIdToken(QStringLiteral("sub-") + email, email),
                         QStringLiteral("fake-access-token")};
}

inline QLineEdit* editOf(LabeledField* field)
{
    return qobject_cast<QLineEdit*>(field->editor());
}

// Replaces the field's text key by key, as a person would.
inline void typeInto(LabeledField* field, const QString& text)
{
    QLineEdit* edit = editOf(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else // keyClicks only speaks Latin-1 bytes; other letters arrive as text
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void pressEnter(LabeledField* field)
{
    QTest::keyClick(editOf(field), Qt::Key_Return);
}

inline bool emulatorAvailable()
{
    return !qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST");
}

// What each test of the sign-in screens starts from: the fake facilities with a
// scripted Google, a sign-in client whose service is played by `server` (the same
// server plays the REST backend), and the application window once shown.
class SignInFixture
{
public:
    RecordingServer server;
    std::unique_ptr<GuiTestEnvironment> env;
    std::shared_ptr<ScriptedGoogle> google;
    std::unique_ptr<FirebaseAuthClient> client;
    std::unique_ptr<FirebaseAuthClient> emulator; // the real emulator, for the cases that ask for it
    std::unique_ptr<MyApp> app;

    void setUp(RecordingServer::Script script)
    {
        env = std::make_unique<GuiTestEnvironment>();
        google = std::make_shared<ScriptedGoogle>();
        env->registry.provide<GoogleSignIn>(google);
        server.requests.clear();
        server.script = std::move(script);
        FirebaseAuthClient::Settings settings;
        settings.apiKey = QStringLiteral("test-key");
        settings.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        client = std::make_unique<FirebaseAuthClient>(settings);
        useClient(client.get());
    }

    // True once the window is on screen.
    bool showApp()
    {
        app = std::make_unique<MyApp>();
        app->resize(700, 900);
        app->show();
        return QTest::qWaitForWindowExposed(app.get());
    }

    void tearDown()
    {
        app.reset();
        Authentication::instance().useClient(nullptr);
        SignInSession::setCurrent(nullptr);
        emulator.reset();
        client.reset();
        env.reset();
    }

    void useClient(FirebaseAuthClient* used)
    {
        SignInSession::setCurrent(used);
        Authentication::instance().useClient(used);
    }

    FirebaseAuthClient* useEmulator()
    {
        emulator = std::make_unique<FirebaseAuthClient>(FirebaseAuthClient::Settings::fromDeployment());
        useClient(emulator.get());
        return emulator.get();
    }

    // Requests whose path contains `pathPart` (any path when empty) and, when given, of that method.
    int countRequests(const QString& pathPart, const QByteArray& method = {}) const
    {
        int count = 0;
        for (const RecordedRequest& r : server.requests)
            count += r.path.contains(pathPart) && (method.isEmpty() || r.method == method) ? 1 : 0;
        return count;
    }

    RecordedRequest lastRequest(const QString& pathPart, const QByteArray& method = {}) const
    {
        for (auto it = server.requests.crbegin(); it != server.requests.crend(); ++it) {
            if (it->path.contains(pathPart) && (method.isEmpty() || it->method == method))
                return *it;
        }
        return {};
    }
};

} // namespace signin_test
