#pragma once

#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>

class AppBar;
class QLabel;
class SettingsTile;

// The menu of account-wide functions: access settings, the store, the
// language, the backup restore, the privacy policy, the web site and signing out.
class SettingsPage : public Page
{
    Q_OBJECT
public:
    explicit SettingsPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

    void retranslate() override;

    QCoro::Task<> chooseLanguage();
    QCoro::Task<> signOut();
    // Restores a backup of the old local database into the account.
    QCoro::Task<> uploadContacts();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsTile* addEntry(char16_t glyph, const QString& objectName, std::function<void()> action);
    void updateLogo();

    AppBar* m_appBar;
    QLabel* m_logo;
    QWidget* m_entries;
    SettingsTile* m_accessSettings;
    SettingsTile* m_store;
    SettingsTile* m_language;
    SettingsTile* m_restore;
    SettingsTile* m_privacy;
    SettingsTile* m_site;
    SettingsTile* m_logOut;
    QPixmap m_logoSource;
    int m_logoHeight = 0;
    BusyFlag m_restoring;
};
