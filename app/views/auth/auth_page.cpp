/*
 * Builds the first sign-in screen on the AuthScaffold surface. A top bar carries a language
 * button, and a scrollable, width-capped column holds the logo, the Google button, the
 * browser-wait panel and the e-mail button, with the terms fixed below the scroll. m_loading, set
 * through setLoading, blocks a second Google attempt and turns the e-mail button into a cancel of
 * the running one. retranslate sets every text, both at construction and after a language choice.
 */
#include "views/auth/auth_page.h"

#include "helpers/async.h"
#include "helpers/launch_url.h"
#include "helpers/localization.h"
#include "services/auth/authentication.h"
#include "views/auth/sign_in_flow.h"
#include "utils/assets.h"
#include "utils/colors.h"
#include "utils/deployment_settings.h"
#include "views/auth/auth_scaffold.h"
#include "views/settings/locale_process.h"
#include "widgets/elevated_custom.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr char16_t kLanguageGlyph = 0xe894; // "language"
constexpr char16_t kMailGlyph = 0xe0be;     // "email"
constexpr int kLogoHeight = 300;

// Builds the centred terms paragraph from the translated acceptance text, a line break, then two
// translated link texts joined by the translated "and" and closed by a period. Every text and the
// URL are HTML-escaped, and both anchors point at the same privacy policy URL.
QString termsHtml()
{
    const QString link = DeploymentSettings::current().privacyPolicyUrl().toHtmlEscaped();
    const auto anchor = [&link](const QString& text) {
        return QStringLiteral("<a href=\"%1\" style=\"color:%2; font-weight:700; text-decoration:none;\">%3</a>")
            .arg(link, colors::blackColor.name(), text.toHtmlEscaped());
    };
    return QStringLiteral("<div align=\"center\">%1 <br>%2%3%4.</div>")
        .arg(i18n(QStringLiteral("createAccountAcceptTerms")).toHtmlEscaped(),
             anchor(i18n(QStringLiteral("serviceTerms"))), i18n(QStringLiteral("and")).toHtmlEscaped(),
             anchor(i18n(QStringLiteral("privacyPolicy"))));
}
} // namespace

AuthPage::AuthPage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("AuthPage"));
    QWidget* content = AuthScaffold::install(this);
    auto* layout = static_cast<QVBoxLayout*>(content->layout());

    m_topBar = new AuthTopBar(QString(), content);
    m_language = new QPushButton(content);
    m_language->setObjectName(QStringLiteral("languageButton"));
    m_language->setIcon(theme::materialIcon(kLanguageGlyph, colors::blankColor, 20));
    m_language->setIconSize(QSize(20, 20));
    m_language->setCursor(Qt::PointingHandCursor);
    m_language->setFont(theme::font(15, 500));
    m_language->setStyleSheet(
        AuthScaffold::surfaceButtonStyle(QStringLiteral("QPushButton"), 18, QStringLiteral("8px 12px")));
    connect(m_language, &QPushButton::clicked, this,
            [this] { launch(this, chooseLanguage(), "AuthPage::chooseLanguage"); });
    m_topBar->setTrailing(m_language);
    layout->addWidget(m_topBar);

    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("authScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport width, and with the horizontal bar off the 520-pixel
    // column is never scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    QVBoxLayout* columnLayout = nullptr;
    // The column is made without a parent because setWidget takes it into the scroll area.
    QWidget* body = AuthScaffold::column(nullptr, &columnLayout, 520);
    body->setAutoFillBackground(false);
    m_scroll->setWidget(body);
    layout->addWidget(m_scroll, 1);

    m_logo = new QLabel(body);
    m_logo->setObjectName(QStringLiteral("authLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFixedHeight(kLogoHeight);
    const QPixmap logo(Assets::path(QStringLiteral("logo/logo_splash_page.png")));
    if (!logo.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // With a ratio of 2 the image is scaled to 600 device pixels and then marked as 2x, so it
        // is drawn 300 logical pixels high and stays sharp.
        QPixmap scaled = logo.scaledToHeight(qRound(kLogoHeight * dpr), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        m_logo->setPixmap(scaled);
    }
    columnLayout->addSpacing(20);
    columnLayout->addWidget(m_logo);
    columnLayout->addSpacing(20);

    ElevatedCustomOptions google;
    google.imagePath = QStringLiteral("google_logo.png");
    m_google = new ElevatedCustom(
        QString(), [this] { launch(this, signInWithGoogle(), "AuthPage::signInWithGoogle"); }, google, body);
    m_google->setObjectName(QStringLiteral("googleButton"));
    columnLayout->addWidget(m_google);
    m_browserWait = new AuthBrowserWait(body);
    // Esc or the panel's cancel button only asks the service to cancel. The loading state is
    // cleared by signInWithGoogle once its await ends.
    connect(m_browserWait, &AuthBrowserWait::cancelRequested, this,
            [] { Authentication::instance().cancelGoogleSignIn(); });
    columnLayout->addWidget(m_browserWait);
    columnLayout->addSpacing(20);

    ElevatedCustomOptions email;
    email.icon = theme::materialIcon(kMailGlyph, colors::blackColor, 24);
    m_email = new ElevatedCustom(
        QString(), [this] { emailPressed(); }, email, body);
    m_email->setObjectName(QStringLiteral("emailButton"));
    columnLayout->addWidget(m_email);
    columnLayout->addStretch(1);

    // Parented to the content rather than the scroll body, so the terms stay in sight under the
    // scroll area.
    m_terms = new QLabel(content);
    m_terms->setObjectName(QStringLiteral("termsText"));
    m_terms->setTextFormat(Qt::RichText);
    m_terms->setWordWrap(true);
    m_terms->setAlignment(Qt::AlignCenter);
    m_terms->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // External opening is off so every activated link goes through launchUrlFromScreen instead.
    m_terms->setOpenExternalLinks(false);
    m_terms->setFont(theme::font(14));

    QPalette termsPalette = m_terms->palette();
    termsPalette.setColor(QPalette::WindowText, colors::blankColor);
    m_terms->setPalette(termsPalette);
    connect(m_terms, &QLabel::linkActivated, this, [](const QString& link) { launchUrlFromScreen(link); });
    auto* termsBox = new QVBoxLayout;
    termsBox->setContentsMargins(24, 12, 24, 24);
    termsBox->addWidget(m_terms);
    layout->addLayout(termsBox);

    retranslate();
}

void AuthPage::retranslate()
{
    m_language->setText(QStringLiteral(" Mudar Idioma"));
    m_language->setAccessibleName(QStringLiteral("Mudar Idioma"));
    m_google->setLabel(QStringLiteral(" ") + i18n(QStringLiteral("startWithGoogle")));
    m_email->setLabel(QStringLiteral(" ") + i18n(QStringLiteral("startWithEmail")));
    m_terms->setText(termsHtml());
    // Setting the trailing widget again makes the bar lay itself out for the button's new text
    // width.
    m_topBar->setTrailing(m_language);
    m_browserWait->retranslate();
}

void AuthPage::setLoading(bool loading)
{
    // signInWithGoogle checks m_loading to refuse a second attempt, and emailPressed checks it to
    // choose between cancelling and navigating.
    m_loading = loading;
    m_google->setLoading(loading);
    m_browserWait->setVisible(loading);
}

void AuthPage::emailPressed()
{
    // Choosing the e-mail while the browser is still open gives up the Google attempt.
    if (m_loading)
        Authentication::instance().cancelGoogleSignIn();
    else if (navigator())
        navigator()->open(QStringLiteral("/auth_email"));
}

void AuthPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    updateScrolling();
}

// For example, an 800 by 600 window gets a scroll bar when needed, while a 400 by 800 one never
// gets one.
void AuthPage::updateScrolling()
{
    // A landscape window scrolls the body; a portrait one shows it whole.
    m_scroll->setVerticalScrollBarPolicy(width() > height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QCoro::Task<> AuthPage::signInWithGoogle()
{
    // Returning at once keeps a second click from starting a parallel attempt while one is
    // running.
    if (m_loading)
        co_return;
    // The page may be destroyed while the flow is awaited, so the guard is checked before the page
    // is touched again.
    QPointer<AuthPage> self(this);
    setLoading(true);
    try {
        co_await SignInFlow::signInWithGoogle(self.data());
    } catch (...) {
        // The flow reports its own failures; whatever escapes it is only logged.
        logCaught("AuthPage::signInWithGoogle");
    }
    if (self)
        self->setLoading(false);
}

QCoro::Task<> AuthPage::chooseLanguage()
{
    QPointer<AuthPage> self(this);
    try {
        co_await LocaleProcess::showModalLanguageSelect(this);
    } catch (...) {
        logCaught("AuthPage::chooseLanguage");
    }
    // The page is retranslated whether the dialog ended normally or threw, as long as the page
    // still exists.
    if (self)
        self->retranslate();
}
