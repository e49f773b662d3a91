#include "views/settings/settings_page.h"

#include "helpers/async.h"
#include "helpers/launch_url.h"
#include "helpers/localization.h"
#include "router/navigator.h"
#include "services/database/backup_restore.h"
#include "views/auth/sign_in_flow.h"
#include "utils/assets.h"
#include "utils/colors.h"
#include "utils/deployment_settings.h"
#include "views/settings/locale_process.h"
#include "views/settings/restore_dialogs.h"
#include "views/settings/settings_tile.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_sheet.h"
#include "widgets/responsive_view.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr char16_t kKeyGlyph = 0xe73c;           // "key"
constexpr char16_t kStoreGlyph = 0xea12;         // "storefront"
constexpr char16_t kLanguageGlyph = 0xe894;      // "language"
constexpr char16_t kCloudDownloadGlyph = 0xe2c0; // "cloud_download"
constexpr char16_t kPolicyGlyph = 0xea17;        // "policy"
constexpr char16_t kGlobeGlyph = 0xe80b;         // "public"
constexpr char16_t kExitGlyph = 0xe879;          // "exit_to_app"
constexpr int kColumnWidth = 560;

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
    m_language = addEntry(kLanguageGlyph, QStringLiteral("languageEntry"),
                          [this] { launch(this, chooseLanguage(), "SettingsPage::chooseLanguage"); });
    m_restore = addEntry(kCloudDownloadGlyph, QStringLiteral("restoreBackupEntry"), [this] {
        // One restore at a time: a second would send the same records again.
        if (!m_restoring && !BackupRestore::isRunning())
            launch(this, uploadContacts(), "SettingsPage::uploadContacts");
    });
    m_privacy = addEntry(kPolicyGlyph, QStringLiteral("privacyPolicyEntry"),
                         [] { launchUrlFromScreen(DeploymentSettings::current().privacyPolicyUrl()); });
    m_site = addEntry(kGlobeGlyph, QStringLiteral("siteEntry"),
                      [] { launchUrlFromScreen(DeploymentSettings::current().siteUrl); });
    m_logOut = addEntry(kExitGlyph, QStringLiteral("logOutEntry"),
                        [this] { launch(this, signOut(), "SettingsPage::signOut"); });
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
    m_restore->setTitle(i18n(QStringLiteral("restoreBackup")));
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
    co_await LocaleProcess::showModalLanguageSelect(this);
    if (self && self->isShown())
        self->retranslate();
}

QCoro::Task<> SettingsPage::signOut()
{
    QPointer<SettingsPage> self(this);
    ConfirmSheet sheet{i18n(QStringLiteral("areYouSureYouWantToLogOut")),
                       i18n(QStringLiteral("youWillBeRedirectedToTheAuthenticationScreen")),
                       i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel"))};
    sheet.objectName = QStringLiteral("signOutDialog");
    sheet.warning = true;
    const bool confirmed = co_await confirmSheet(this, sheet);
    if (!confirmed || !(self && self->isShown()))
        co_return;
    try {
        co_await SignInFlow::signOut(self.data());
    } catch (...) {
        // Signing out reports nothing; the splash screen checks the user again.
        logCaught("SettingsPage::signOut");
    }
}

QCoro::Task<> SettingsPage::uploadContacts()
{
    BusyScope busy(m_restoring);
    const ScreenArgumentsPtr arguments = screenArguments();
    // The dialogs live on the window and the restore holds them: it goes on,
    // and reports, even if this screen is closed meanwhile.
    auto view = std::make_shared<RestoreDialogs>(this);
    std::shared_ptr<AuthUsers> user = arguments ? arguments->authUser : nullptr;
    auto restoring = BackupRestore::uploadContacts(std::move(user), std::move(view));
    co_await std::move(restoring);
}
