#pragma once

#include "router/page.h"

#include <QCoroTask>

class QLabel;

// The first screen: the logo, then the user check that decides where to go.
class SplashPage : public Page
{
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

    static constexpr int waitMs = 2000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> runSequence();

    QLabel* m_logo;
    QPixmap m_source;
};
