#pragma once

#include "router/page.h"

#include <QCoroTask>

class QLabel;
class QPushButton;
class QWidget;

// The first screen: the logo, then the user check that decides where to go.
// A check that takes long (a slow or silent network) says what it waits for
// and offers to go on without the connection.
class SplashPage : public Page
{
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

    static constexpr int waitMs = 2000;
    // How long the user check runs before the screen says it is waiting.
    static constexpr int slowCheckMs = 1000;

    void retranslate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> runSequence();
    void showWaiting();
    void continueOffline();

    QWidget* m_content;
    QLabel* m_logo;
    QLabel* m_status;
    QPushButton* m_offline;
    QPixmap m_source;
};
