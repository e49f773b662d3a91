#pragma once

// The settings menu and the account screen of a signed-in user, against a
// recording server playing the sign-in service: the account's sign-in methods
// are whatever `m_providers` lists. The settings tests and their pictures
// (vorak-screens) share it.

#include "coro_test.h"
#include "sign_in_test_support.h"

#include "main/my_app.h"
#include "platform/apple_sign_in.h"
#include "router/navigator.h"
#include "views/settings/settings_page.h"
#include "views/settings/settings_profile_page.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"

#include <QPushButton>
#include <QTest>

class FakeApple : public AppleSignIn
{
public:
    bool available = true;
    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<AppleCredential>> signIn(QStringList, QString) override { co_return std::nullopt; }
};

// The sign-in service's account lookup for a list of methods.
inline QByteArray lookupAnswer(const QStringList& providers)
{
    QStringList entries;
    for (const QString& provider : providers) {
        const QString email = provider == QLatin1String("google.com") ? QStringLiteral("ana@gmail.com")
                              : provider == QLatin1String("apple.com")
                                  ? QStringLiteral("relay@privaterelay.appleid.com")
                                  : QStringLiteral("ana@example.com");
        entries << QStringLiteral("{\"providerId\":\"%1\",\"email\":\"%2\"}").arg(provider, email);
    }
    return QStringLiteral("{\"users\":[{\"localId\":\"u1\",\"email\":\"ana@example.com\",\"providerUserInfo\":[%1]}]}")
        .arg(entries.join(u','))
        .toUtf8();
}

// The button of a line as shown (lines just replaced wait hidden for their deletion).
inline QPushButton* lineButton(QWidget* page, const QString& line)
{
    for (QPushButton* button : page->findChildren<QPushButton*>(line + QStringLiteral("Button"))) {
        if (button->isVisibleTo(page))
            return button;
    }
    return nullptr;
}

class SettingsFixture
{
public:
    void startServer()
    {
        qputenv("VORAK_BACKEND_URL", m_f.server.baseUrl().toUtf8());
        qputenv("VORAK_SITE_URL", "https://vorak.example.com");
    }

    // Signed in with a password, the window on the home screen.
    void resetCase()
    {
        m_providers = {QStringLiteral("password")};
        m_f.setUp([this](const RecordedRequest& r) { return answer(r); });
        m_apple = std::make_shared<FakeApple>();
        m_f.env->registry.provide<AppleSignIn>(m_apple);
        QVERIFY(runTask(m_f.client->signInWithEmailAndPassword("ana@example.com", "Secret#123"))->value);
        QVERIFY(m_f.showApp());
        m_f.app->navigator()->replaceAll(QStringLiteral("/home"), std::make_shared<ScreenArguments>());
    }

    void endCase() { m_f.tearDown(); }

    ScriptedResponse answer(const RecordedRequest& request)
    {
        if (request.path.contains(QLatin1String("accounts:signInWithPassword")))
            return {
                200,
                R"({"localId":"u1","email":"ana@example.com","idToken":"id-1","refreshToken":"r-1","expiresIn":"3600"})"};
        if (request.path.contains(QLatin1String("accounts:lookup")))
            return {200, lookupAnswer(m_providers)};
        if (request.path.contains(QLatin1String("accounts:sendOobCode")))
            return {200, R"({"email":"ana@example.com"})"};
        if (request.path.contains(QLatin1String("accounts:delete")))
            return {200, "{}"};
        return {404, "{}"};
    }

    SettingsPage* openSettings()
    {
        m_f.app->navigator()->open(QStringLiteral("/settings"), m_f.app->navigator()->top()->screenArguments());
        return qobject_cast<SettingsPage*>(m_f.app->navigator()->top());
    }

    SettingsProfilePage* openProfile()
    {
        m_f.app->navigator()->open(QStringLiteral("/settingsProfile"));
        auto* page = qobject_cast<SettingsProfilePage*>(m_f.app->navigator()->top());
        (void)QTest::qWaitFor([page] { return !page->isLoading(); }, signin_test::kEmulatorWaitMs);
        return page;
    }

    static ModalLayer* openSheet(QWidget* page)
    {
        (void)QTest::qWaitFor([page] { return ModalLayer::openOver(page).size() == 1; }, 2000);
        const QList<ModalLayer*> open = ModalLayer::openOver(page);
        return open.isEmpty() ? nullptr : open.first();
    }

    static InputCustom* field(ModalLayer* sheet, const char* name)
    {
        return sheet->findChild<InputCustom*>(QString::fromLatin1(name));
    }

    signin_test::SignInFixture m_f;
    std::shared_ptr<FakeApple> m_apple;
    QStringList m_providers;
};
