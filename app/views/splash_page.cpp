#include "views/splash_page.h"

#include "main/app_binding.h"
#include "services/auth/authentication.h"
#include "utils/assets.h"
#include "utils/colors.h"

#include <QCoroTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

SplashPage::SplashPage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("SplashPage"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::blankColor);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("splashLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_source = QPixmap(Assets::path(QStringLiteral("logo/logo_splash_page.png")));
    layout->addWidget(m_logo);
    connect(this, &Page::firstLayout, this, [this] { runSequence(); });
}

void SplashPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    if (m_source.isNull())
        return;
    // 40% of the height available to the screen, drawn at the screen's pixel density.
    const qreal dpr = devicePixelRatioF();
    const int side = qRound(height() * 0.4 * dpr);
    QPixmap scaled = m_source.scaledToHeight(side, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    m_logo->setPixmap(scaled);
}

QCoro::Task<> SplashPage::runSequence()
{
    QPointer<Page> self(this);
    try {
        AppBinding::allowFirstFrame();
        co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
        if (!Page::isShown(self))
            co_return;
        co_await Authentication::instance().checkUser(self, true);
    } catch (...) {
        // The check routes by itself; nothing is left to show here.
    }
}
