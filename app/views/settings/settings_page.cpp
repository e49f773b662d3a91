#include "views/settings/settings_page.h"

#include "helpers/launch_url.h"
#include "helpers/localization.h"
#include "router/navigator.h"
#include "views/auth/sign_in_flow.h"
#include "utils/assets.h"
#include "utils/colors.h"
#include "utils/deployment_settings.h"
#include "views/settings/locale_process.h"
#include "views/settings/settings_tile.h"
#include "widgets/app_bar.h"
#include "widgets/modal_layer.h"
#include "widgets/responsive_view.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr char16_t kKeyGlyph = 0xe73c;      // "key"
constexpr char16_t kStoreGlyph = 0xea12;    // "storefront"
constexpr char16_t kLanguageGlyph = 0xe894; // "language"
constexpr char16_t kPolicyGlyph = 0xea17;   // "policy"
constexpr char16_t kGlobeGlyph = 0xe80b;    // "public"
constexpr char16_t kExitGlyph = 0xe879;     // "exit_to_app"
constexpr char16_t kWarningGlyph = 0xe002;  // "warning"
constexpr int kColumnWidth = 560;

// A confirmation sheet of the warning kind: the warning sign above the title, message and buttons.
class WarningSheet : public QWidget
{
public:
    explicit WarningSheet(ShowModalDialog* dialog) : m_dialog(dialog)
    {
        setObjectName(QStringLiteral("signOutSheet"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, kIconTop, 0, 0);
        layout->setSpacing(0);
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("warningIcon"));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedHeight(kIconSize);
        icon->setPixmap(theme::materialIcon(kWarningGlyph, QColor(0xF5, 0xA6, 0x23), kIconSize)
                            .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
        layout->addWidget(icon);
        dialog->setParent(this);
        layout->addWidget(dialog, 1);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return kIconTop + kIconSize + m_dialog->heightForWidth(width); }
    QSize sizeHint() const override
    {
        const QSize inner = m_dialog->sizeHint();
        return QSize(inner.width(), kIconTop + kIconSize + inner.height());
    }

private:
    static constexpr int kIconTop = 16;
    static constexpr int kIconSize = 48;
    ShowModalDialog* m_dialog;
};
} // namespace

SettingsPage::SettingsPage(ScreenArgumentsPtr arguments, QWidget* parent) : Page(std::move(arguments), parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QString(), this);
    layout->addWidget(m_appBar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 24);
    m_entries = new QWidget(body);
    m_entries->setMaximumWidth(kColumnWidth);
    auto* column = new QVBoxLayout(m_entries);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    row->addWidget(m_entries);
    scroll->setWidget(body);
    layout->addWidget(new ResponsiveView(scroll, this), 1);

    m_logo = new QLabel(m_entries);
    m_logo->setObjectName(QStringLiteral("settingsLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logoSource = QPixmap(Assets::path(QStringLiteral("logo/logo_splash_page.png")));
    column->addWidget(m_logo);
    column->addSpacing(8);

    m_accessSettings = addEntry(kKeyGlyph, QStringLiteral("accessSettingsEntry"), [this] {
        if (navigator())
            navigator()->open(QStringLiteral("/settingsProfile"), screenArguments());
    });
    m_store = addEntry(kStoreGlyph, QStringLiteral("storeEntry"), [this] {
        if (navigator())
            navigator()->open(QStringLiteral("/storeProfile"), screenArguments());
    });
    m_language = addEntry(kLanguageGlyph, QStringLiteral("languageEntry"), [this] { chooseLanguage(); });
    // The backup restore takes its place here, after the language, once it exists.
    m_privacy = addEntry(kPolicyGlyph, QStringLiteral("privacyPolicyEntry"),
                         [] { launchUrlFromScreen(DeploymentSettings::current().privacyPolicyUrl()); });
    m_site = addEntry(kGlobeGlyph, QStringLiteral("siteEntry"),
                      [] { launchUrlFromScreen(DeploymentSettings::current().siteUrl); });
    m_logOut = addEntry(kExitGlyph, QStringLiteral("logOutEntry"), [this] { signOut(); });
    column->addStretch(1);
    retranslate();
}

SettingsTile* SettingsPage::addEntry(char16_t glyph, const QString& objectName, std::function<void()> action)
{
    auto* tile = new SettingsTile(glyph, QString(), m_entries);
    tile->setObjectName(objectName);
    connect(tile, &SettingsTile::clicked, this, [action = std::move(action)] { action(); });
    m_entries->layout()->addWidget(tile);
    return tile;
}

void SettingsPage::retranslate()
{
    m_appBar->setTitle(i18n(QStringLiteral("settings")));
    m_accessSettings->setTitle(i18n(QStringLiteral("accessSettings")));
    m_store->setTitle(QStringLiteral("Minha Loja"));
    m_language->setTitle(i18n(QStringLiteral("language")));
    m_privacy->setTitle(i18n(QStringLiteral("privacyPolicy")));
    m_site->setTitle(i18n(QStringLiteral("site")));
    m_logOut->setTitle(i18n(QStringLiteral("logOutOfTheApp")));
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    updateLogo();
}

void SettingsPage::updateLogo()
{
    // A quarter of the height the screen has.
    const int side = qMax(1, height() / 4);
    if (side == m_logoHeight || m_logoSource.isNull())
        return;
    m_logoHeight = side;
    const qreal dpr = devicePixelRatioF();
    QPixmap scaled = m_logoSource.scaledToHeight(qRound(side * dpr), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    m_logo->setFixedHeight(side);
    m_logo->setPixmap(scaled);
}

QCoro::Task<> SettingsPage::chooseLanguage()
{
    QPointer<SettingsPage> self(this);
    try {
        co_await LocaleProcess::showModalLanguageSelect(this);
    } catch (...) {
    }
    if (self)
        self->retranslate();
}

QCoro::Task<> SettingsPage::signOut()
{
    QPointer<SettingsPage> self(this);
    auto* dialog = new ShowModalDialog(i18n(QStringLiteral("areYouSureYouWantToLogOut")),
                                       i18n(QStringLiteral("youWillBeRedirectedToTheAuthenticationScreen")),
                                       i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel")));
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    connect(dialog, &ShowModalDialog::confirmed, dialog, [dialog] { closeModal(dialog, true); });
    connect(dialog, &ShowModalDialog::cancelled, dialog, [dialog] { closeModal(dialog, false); });
    try {
        const std::any answer = co_await showModalBottomSheet(this, new WarningSheet(dialog), true);
        const auto* confirmed = std::any_cast<bool>(&answer);
        if (!confirmed || !*confirmed || !(self && self->isShown()))
            co_return;
        co_await SignInFlow::signOut(self.data());
    } catch (...) {
        // Signing out reports nothing; the splash screen checks the user again.
    }
}
