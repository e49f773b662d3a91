#pragma once

#include "controllers/auth_email_register_controller.h"
#include "router/page.h"
#include "services/auth/firebase_auth_client.h"

#include <QCoroTask>

#include <optional>

class AppBar;
class InputCustom;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Manages the sign-in methods of the account (e-mail and password, Google,
// Apple) and deletes it. Shows the account as the sign-in service reports it
// and reads it again after every action.
class SettingsProfilePage : public Page
{
    Q_OBJECT
public:
    using Method = FirebaseAuthClient::ProviderInfo;

    explicit SettingsProfilePage(QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<Method> methods() const { return m_methods; }
    // The shared password rules of the sheets.
    AuthEmailRegisterController& passwordRules() { return m_rules; }

    void retranslate() override;

    // Reads the account state: the current user and the list of sign-in methods.
    QCoro::Task<> checkEmail();

    QCoro::Task<> openEmailChange();
    QCoro::Task<> openPasswordChange();
    QCoro::Task<> openAddEmailPassword();
    QCoro::Task<> openEmailUnlink();
    QCoro::Task<> linkGoogle();
    QCoro::Task<> unlinkGoogle();
    QCoro::Task<> linkApple();
    QCoro::Task<> unlinkApple();
    QCoro::Task<> deleteAccount();

private:
    bool isLinked(const QString& providerId) const;
    QString emailOf(const QString& providerId) const;
    QString userEmail() const;
    void refreshState();
    void rebuild();
    QPushButton* addLine(QVBoxLayout* layout, char16_t glyph, const QString& objectName, const QString& title,
                         const QString& subtitle, const QString& buttonText, bool enabled, std::function<void()> action,
                         bool destructive = false);
    InputCustom* passwordField(QWidget* sheet, const QString& objectName, const QString& labelKey,
                               std::function<std::optional<QString>(const QString&)> rule, const QString& text,
                               std::function<void(const QString&)> onChanged);
    std::function<std::optional<QString>(const QString&)> currentPasswordRule() const;
    std::function<std::optional<QString>(const QString&)> newPasswordRule() const;
    void resetRules();

    bool m_loading = true;
    bool m_linking = false; // a Google or Apple link is in progress
    std::optional<SignedInUser> m_user;
    QList<Method> m_methods;
    AuthEmailRegisterController m_rules;
    QString m_currentPassword; // kept between the password sheets until the e-mail change sheet opens

    AppBar* m_appBar;
    QStackedWidget* m_stack;
    QWidget* m_linesScroll = nullptr;
    QWidget* m_lines = nullptr;
    QList<QPointer<InputCustom>> m_passwordFields;
};
