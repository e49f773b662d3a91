#include "views/splash_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "main/app_binding.h"
#include "services/auth/authentication.h"
#include "views/auth/sign_in_flow.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/assets.h"
#include "utils/colors.h"
#include "widgets/responsive_view.h"
#include "widgets/theme.h"

#include <QCoroTimer>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

SplashPage::SplashPage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("SplashPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    outer->addWidget(new ResponsiveView(m_content, this));

    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(30, 30, 30, 30);
    m_logo = new QLabel(m_content);
    m_logo->setObjectName(QStringLiteral("splashLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setMinimumSize(1, 1);
    m_logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_source = QPixmap(Assets::path(QStringLiteral("logo/logo_splash_page.png")));
    layout->addWidget(m_logo, 1);

    m_status = new QLabel(m_content);
    m_status->setObjectName(QStringLiteral("splashStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setFont(theme::font(15));
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, colors::greyColor);
    m_status->setPalette(statusPalette);
    m_status->hide();
    layout->addWidget(m_status);
    m_offline = new QPushButton(m_content);
    m_offline->setObjectName(QStringLiteral("splashContinueOffline"));
    // A link, not a button: underlined text in the primary colour.
    m_offline->setFont(theme::font(15, 600));
    theme::styleButton(m_offline, theme::ButtonKind::Link);
    m_offline->hide();
    connect(m_offline, &QPushButton::clicked, this, &SplashPage::continueOffline);
    layout->addWidget(m_offline, 0, Qt::AlignHCenter);
    retranslate();
    connect(this, &Page::firstLayout, this, [this] { launch(this, runSequence(), "SplashPage::runSequence"); });
}

void SplashPage::retranslate()
{
    m_status->setText(i18n(QStringLiteral("checkingYourAccount")));
    m_offline->setText(i18n(QStringLiteral("continueOffline")));
    m_offline->setAccessibleName(m_offline->text());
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
        QTimer::singleShot(slowCheckMs, this, &SplashPage::showWaiting);
        co_await Authentication::instance().auth().whenRestored();
        if (!Page::isShown(self))
            co_return;
        co_await SignInFlow::checkUser(self, true);
    } catch (...) {
        // The check routes by itself; nothing is left to show here.
        logCaught("SplashPage::runSequence");
    }
}

void SplashPage::showWaiting()
{
    if (!isShown())
        return;
    m_status->show();
    m_offline->show();
}

// What the check does without a network: a remembered user reaches the home
// screen without the server's record, anyone else the sign-in screens. The
// check still running finds this screen gone and stops.
void SplashPage::continueOffline()
{
    if (!isShown())
        return;
    const bool signedIn = Authentication::instance().hasCurrentUser();
    navigator()->replaceAll(signedIn ? QStringLiteral("/home") : QStringLiteral("/auth"));
}
