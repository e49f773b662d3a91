#pragma once

// Helpers of the sign-in and account screen tests: a scripted Google sign-in,
// unsigned Google tokens the emulator accepts, unique addresses on a shared
// emulator, and typing into the application's fields as a user does.

#include "platform/google_sign_in.h"
#include "widgets/labeled_field.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

class ScriptedGoogle : public GoogleSignIn
{
public:
    std::optional<GoogleAccount> account;
    int signIns = 0;
    int disconnects = 0;
    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList) override
    {
        ++signIns;
        co_return account;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        co_return;
    }
};

namespace signin_test {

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

} // namespace signin_test
