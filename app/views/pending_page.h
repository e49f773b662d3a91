#pragma once

#include "router/page.h"

class AppBar;
class QLabel;

// Stands in for a screen that is not available in this build yet: its title and a short note.
class PendingPage : public Page
{
    Q_OBJECT
public:
    PendingPage(const QString& screenName, const QString& titleKey, ScreenArgumentsPtr arguments,
                QWidget* parent = nullptr);
    AppBar* appBar() const { return m_appBar; }
    void retranslate() override;

private:
    QString m_titleKey;
    AppBar* m_appBar;
};

// The same, as the content of a home screen tab.
QWidget* createPendingTab(const QString& screenName, const QString& titleKey, QWidget* parent = nullptr);
