#pragma once

#include "router/page.h"

#include <QCoroTask>

class AppBar;
class BottomNavigationBar;
class QToolButton;
class ResponsiveView;
class QVBoxLayout;

// The main screen after sign-in: clients, knives and suppliers in three tabs.
class HomePage : public Page
{
    Q_OBJECT
public:
    enum Tab { ClientsTab = 0, KnivesTab = 1, SuppliersTab = 2 };

    explicit HomePage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QWidget* currentTab() const { return m_tab; }
    void retranslate() override;

private:
    QCoro::Task<> openSettings();
    QWidget* createTab(int index);

    int m_currentIndex = KnivesTab;
    AppBar* m_appBar;
    QToolButton* m_settings;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_tab = nullptr;
    BottomNavigationBar* m_navigation;
};
