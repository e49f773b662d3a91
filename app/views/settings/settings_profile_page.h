#pragma once

#include "controllers/auth_email_register_controller.h"
#include "router/page.h"
#include "services/auth/firebase_auth_client.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <optional>

class AccountSheet;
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
    // What a confirmed sheet hands back: each field's text by its object name.
    using SheetValues = QHash<QString, QString>;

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
    // Google ("google.com") or Apple ("apple.com").
    QCoro::Task<> link(QString providerId);
    QCoro::Task<> unlink(QString providerId);
    QCoro::Task<> deleteAccount();

private:
    bool isLinked(const QString& providerId) const;
    QString emailOf(const QString& providerId) const;
    QString userEmail() const;
    void refreshState();
    void rebuild();
    void addProviderLine(QVBoxLayout* layout, const QString& providerId, bool available, int methodsToUnlink);
    QPushButton* addLine(QVBoxLayout* layout, char16_t glyph, const QString& objectName, const QString& title,
                         const QString& subtitle, const QString& buttonText, bool enabled, std::function<void()> action,
                         bool destructive = false);
    InputCustom* passwordField(QWidget* sheet, const QString& objectName, const QString& labelKey,
                               std::function<std::optional<QString>(const QString&)> rule, const QString& text,
                               std::function<void(const QString&)> onChanged);
    std::function<std::optional<QString>(const QString&)> currentPasswordRule() const;
    std::function<std::optional<QString>(const QString&)> newPasswordRule() const;
    void addEmailField(AccountSheet* sheet, const QString& objectName, const QString& message);
    void addCurrentPasswordField(AccountSheet* sheet);
    // Password, confirmation and the rule lines, with the rules starting afresh.
    void addNewPasswordFields(AccountSheet* sheet);
    using Operation = std::function<QCoro::Task<bool>(const SheetValues&)>;
    // Shows the sheet; once confirmed while this screen is shown, runs the operation behind
    // the spinner with the status text, then reads the account again. The operation's answer.
    QCoro::Task<bool> confirmThenRun(AccountSheet* sheet, QString status, Operation operation);
    QCoro::Task<bool> unlinkPassword(QString email, QString password);

    bool m_loading = true;
    int m_readings = 0; // account readings started; only the latest one's answer counts
    QString m_linking;  // the provider whose link is in progress
    std::optional<SignedInUser> m_user;
    QList<Method> m_methods;
    AuthEmailRegisterController m_rules;
    QString m_currentPassword; // kept between the password sheets until the e-mail change sheet opens

    AppBar* m_appBar;
    QStackedWidget* m_stack;
    QWidget* m_linesScroll = nullptr;
    QWidget* m_lines = nullptr;
    QList<QPointer<InputCustom>> m_passwordFields;
    BusyFlag m_busy;
};
