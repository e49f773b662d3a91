#include "views/store/store_profile_page.h"

#include "helpers/async.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "helpers/mask_text_input_formatter.h"
#include "helpers/picker_image.h"
#include "helpers/public_links.h"
#include "models/store_profile.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"
#include "services/catalog_config_service.h"
#include "services/ibge/state_city_process.h"
#include "services/store_profile_service.h"
#include "utils/colors.h"
#include "views/contacts/round_picture.h"
#include "views/knifes/knife_glyphs.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/copy_link.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/progress_overlay.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kLogoRadius = 60;
constexpr int kBannerHeight = 150;
constexpr int kPlaceholderIcon = 44;

void showText(CustomTextFormField* field, const QString& text)
{
    // Only a change moves the cursor.
    if (field->text() != text)
        field->setText(text);
}

// A picture that cannot be encoded is kept for the next save, not sent.
QCoro::Task<std::optional<QString>> encodeOrNothing(QByteArray bytes, int width, int quality)
{
    try {
        co_return co_await PickerImage::resizeImagesBase64(std::move(bytes), width, quality);
    } catch (...) {
        logCaught("StoreProfilePage::encode");
        co_return std::nullopt;
    }
}

} // namespace

StoreProfilePage::StoreProfilePage(ScreenArgumentsPtr arguments, QWidget* parent)
    : RecordEditorPage(std::move(arguments), QStringLiteral("storeProfileTitle"), QStringLiteral("storeSave"), parent)
{
    setObjectName(QStringLiteral("StoreProfilePage"));
    buildForm();
    showForm();
    redraw();
    startLoading();
}

StoreProfilePage::~StoreProfilePage() = default;

CustomTextFormField* StoreProfilePage::addField(Text which, const QString& labelKey, const QString& hintKey,
                                                bool multiline, const QString& prefix)
{
    CustomTextFormFieldOptions options;
    options.labelText = i18n(labelKey);
    options.hintText = i18n(hintKey);
    options.multiline = multiline;
    options.prefixText = prefix;
    options.onChanged = [this, which](const QString& text) {
        m_form.setText(which, text);
        if (which == Text::StoreName) {
            showText(m_fields.value(Text::Slug), m_form.text(Text::Slug));
            refreshLink();
        }
    };
    auto* widget = new CustomTextFormField(std::move(options), formBody());
    m_fields.insert(which, widget);
    m_fieldKeys.append({widget, {labelKey, hintKey}});
    return widget;
}

void StoreProfilePage::buildForm()
{
    QVBoxLayout* column = formLayout();

    // 1. The switch
    m_active = new ToggleSwitch(i18n(QStringLiteral("storeActive")), formBody());
    m_active->setObjectName(QStringLiteral("storeActiveSwitch"));
    connect(m_active, &ToggleSwitch::clicked, this, [this](bool on) { m_form.setActive(on); });
    auto* switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(4, 4, 4, 4);
    switchRow->addWidget(m_active);
    switchRow->addStretch();
    column->addLayout(switchRow);

    // 2. The logo, and 3. the banner
    m_logo = new RoundPicture(kLogoRadius, formBody());
    m_logo->setObjectName(QStringLiteral("logoPicture"));
    m_logo->setGround(colors::greyLightColor);
    m_logo->setPlaceholderIcon(knifeglyph::addAPhoto, colors::greyColor, kPlaceholderIcon);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logoButton = theme::outlinedIconButton(knifeglyph::image, QString(), QStringLiteral("logoButton"), formBody());
    auto* logoRow = new QHBoxLayout;
    logoRow->setContentsMargins(4, 8, 4, 8);
    logoRow->setSpacing(16);
    logoRow->addWidget(m_logo);
    logoRow->addWidget(m_logoButton, 0, Qt::AlignVCenter);
    logoRow->addStretch();
    column->addLayout(logoRow);

    m_banner = new RoundPicture(kBannerHeight, formBody());
    m_banner->setObjectName(QStringLiteral("bannerPicture"));
    m_banner->setStrip(kBannerHeight, 12);
    m_banner->setGround(colors::placeholderColor);
    m_banner->setPlaceholderIcon(knifeglyph::addAPhoto, colors::greyColor, kPlaceholderIcon);
    m_banner->setCursor(Qt::PointingHandCursor);
    m_bannerButton =
        theme::outlinedIconButton(knifeglyph::image, QString(), QStringLiteral("bannerButton"), formBody());
    auto* bannerColumn = new QVBoxLayout;
    bannerColumn->setContentsMargins(4, 0, 4, 8);
    bannerColumn->setSpacing(8);
    bannerColumn->addWidget(m_banner);
    bannerColumn->addWidget(m_bannerButton, 0, Qt::AlignLeft);
    column->addLayout(bannerColumn);
    for (const bool logo : {true, false}) {
        const auto pick = [this, logo] { launch(this, pickPicture(logo), "StoreProfilePage::pickPicture"); };
        connect(logo ? m_logo : m_banner, &QAbstractButton::clicked, this, pick);
        connect(logo ? m_logoButton : m_bannerButton, &QPushButton::clicked, this, pick);
    }

    // 4.–6. Name, slug, description
    column->addWidget(addField(Text::StoreName, QStringLiteral("storeName"), QStringLiteral("storeName")));
    CustomTextFormField* slug = addField(Text::Slug, QStringLiteral("storeSlug"), QStringLiteral("storeSlugHint"));
    slug->setReadOnly(true);
    column->addWidget(slug);
    column->addWidget(
        addField(Text::Description, QStringLiteral("storeDescription"), QStringLiteral("storeDescription"), true));

    // 7. WhatsApp: the country decides the mask
    m_country = new ChoiceField(i18n(QStringLiteral("storeCountry")), QStringLiteral("countryChoice"), formBody());
    m_country->setFixedWidth(128 + 8);
    m_country->comboBox()->setMinimumContentsLength(4);
    connect(m_country->comboBox(), &QComboBox::activated, this, [this](int index) {
        m_form.chooseWhatsappCountry(m_country->comboBox()->itemData(index).toString());
        m_fields.value(Text::Whatsapp)->setText(QString());
        applyWhatsappMask();
    });
    auto* whatsappRow = new QHBoxLayout;
    whatsappRow->setContentsMargins(0, 0, 0, 0);
    whatsappRow->setSpacing(8);
    whatsappRow->addWidget(m_country, 0, Qt::AlignTop);
    whatsappRow->addWidget(addField(Text::Whatsapp, QStringLiteral("storeWhatsapp"), QStringLiteral("storeWhatsapp")),
                           1, Qt::AlignBottom);
    column->addLayout(whatsappRow);

    // 8.–9. Social accounts and site
    for (const auto& [which, domain] : {std::pair{Text::Instagram, StoreProfileForm::instagramDomain},
                                        std::pair{Text::Facebook, StoreProfileForm::facebookDomain}}) {
        const QString key =
            which == Text::Instagram ? QStringLiteral("storeInstagram") : QStringLiteral("storeFacebook");
        CustomTextFormField* social = addField(which, key, key, false, domain + QLatin1Char('/'));
        social->setInputFormatters({StoreProfileForm::socialFormatter(domain)});
        column->addWidget(social);
    }
    column->addWidget(addField(Text::Website, QStringLiteral("storeWebsite"), QStringLiteral("storeWebsite")));

    // 10. State, then city (a thin bar stands in its place while the cities load)
    m_state = new ChoiceField(i18n(QStringLiteral("storeState")), QStringLiteral("stateChoice"), formBody());
    m_state->setCheck([this]() -> std::optional<QString> {
        const auto key = m_form.validate(StoreProfileForm::Check::State);
        return key ? std::optional<QString>(i18n(*key)) : std::nullopt;
    });
    connect(m_state->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QString name = m_state->comboBox()->itemText(index);
        m_form.chooseState(name);
        m_citiesFailed = false;
        refreshCity();
        m_fields.value(Text::City)->setText(QString());
        if (m_state->hasError())
            m_state->validate();
        launch(this, loadCities(name), "StoreProfilePage::loadCities");
    });
    column->addWidget(m_state);

    m_cityBox = new QWidget(formBody());
    auto* cityLayout = new QVBoxLayout(m_cityBox);
    cityLayout->setContentsMargins(0, 0, 0, 0);
    m_cityProgress = new QProgressBar(m_cityBox);
    m_cityProgress->setObjectName(QStringLiteral("cityProgress"));
    m_cityProgress->setRange(0, 0);
    m_cityProgress->setTextVisible(false);
    m_cityProgress->setFixedHeight(4);
    m_cityProgress->setAccessibleName(i18n(QStringLiteral("storeCitiesLoading")));
    m_cityProgress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; margin: 0 4px; }"
                                                 "QProgressBar::chunk { background: %2; }")
                                      .arg(colors::primaryOutlineColor.name(), colors::primaryColor.name()));
    cityLayout->addWidget(m_cityProgress);
    CustomTextFormField* city = addField(Text::City, QStringLiteral("storeCity"), QStringLiteral("storeCity"));
    cityLayout->addWidget(city);
    // A failed lookup is said, not shown as a state without cities; typing still works.
    m_cityFailure = new QWidget(m_cityBox);
    m_cityFailure->setObjectName(QStringLiteral("cityFailure"));
    auto* failureRow = new QHBoxLayout(m_cityFailure);
    failureRow->setContentsMargins(16, 0, 4, 0);
    m_cityFailureText = new QLabel(m_cityFailure);
    m_cityFailureText->setWordWrap(true);
    m_cityFailureText->setFont(theme::font(13));
    QPalette quiet = m_cityFailureText->palette();
    quiet.setColor(QPalette::WindowText, colors::secondaryTextColor);
    m_cityFailureText->setPalette(quiet);
    failureRow->addWidget(m_cityFailureText, 1);
    m_cityRetry = new QPushButton(m_cityFailure);
    m_cityRetry->setObjectName(QStringLiteral("cityRetry"));
    m_cityRetry->setFont(theme::font(13, 600));
    theme::styleButton(m_cityRetry, theme::ButtonKind::Text);
    connect(m_cityRetry, &QPushButton::clicked, this,
            [this] { launch(this, loadCities(m_form.stateName()), "StoreProfilePage::loadCities"); });
    failureRow->addWidget(m_cityRetry);
    m_cityFailure->hide();
    cityLayout->addWidget(m_cityFailure);
    column->addWidget(m_cityBox);

    m_suggestions = new QStringListModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    m_completer->setObjectName(QStringLiteral("cityCompleter"));
    // The page filters (accents and case ignored); the completer only shows.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(8);
    m_completer->setWidget(city->lineEdit());
    m_completer->popup()->setFont(theme::font(16));
    m_completer->popup()->setStyleSheet(
        QStringLiteral("QListView { background: white; border: 1px solid %1; }"
                       "QListView::item { min-height: 32px; padding: 0 8px; color: black; }"
                       "QListView::item:selected { background: %2; }")
            .arg(colors::dividerColor.name(), colors::primaryChosenColor.name()));
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        m_fields.value(Text::City)->setText(name);
        m_form.setText(Text::City, name);
    });
    // Typed text narrows the suggestions; a chosen or loaded name does not reopen them.
    city->setOnChanged([this](const QString& text) {
        m_form.setText(Text::City, text);
        showCitySuggestions();
    });
    connect(city, &CustomTextFormField::focusChanged, this, [this](bool focused) {
        if (focused)
            showCitySuggestions();
    });

    // 11. The store's link, once there is a slug
    m_linkRow = new QWidget(formBody());
    m_linkRow->setObjectName(QStringLiteral("storeLinkRow"));
    auto* links = new QHBoxLayout(m_linkRow);
    links->setContentsMargins(4, 8, 4, 0);
    links->setSpacing(8);
    m_copy = theme::outlinedIconButton(knifeglyph::contentCopy, QString(), QStringLiteral("copyLinkButton"), m_linkRow);
    m_open = theme::outlinedIconButton(knifeglyph::openInNew, QString(), QStringLiteral("openStoreButton"), m_linkRow);
    m_share = theme::outlinedIconButton(knifeglyph::share, QString(), QStringLiteral("shareStoreButton"), m_linkRow);
    connect(m_copy, &QPushButton::clicked, this, &StoreProfilePage::copyLink);
    connect(m_open, &QPushButton::clicked, this, [this] { launch(this, openStore(), "StoreProfilePage::openStore"); });
    connect(m_share, &QPushButton::clicked, this,
            [this] { launch(this, shareStore(), "StoreProfilePage::shareStore"); });
    links->addWidget(m_copy);
    links->addWidget(m_open);
    links->addWidget(m_share);
    links->addStretch();
    column->addWidget(m_linkRow);
    column->addStretch();

    const std::pair<Text, StoreProfileForm::Check> checks[] = {{Text::StoreName, StoreProfileForm::Check::StoreName},
                                                               {Text::Slug, StoreProfileForm::Check::Slug},
                                                               {Text::City, StoreProfileForm::Check::City}};
    for (const auto& [text, check] : checks) {
        m_fields.value(text)->setValidator([this, check](const QString&) -> std::optional<QString> {
            const auto key = m_form.validate(check);
            return key ? std::optional<QString>(i18n(*key)) : std::nullopt;
        });
    }
    retranslate();
}

void StoreProfilePage::refreshStateChoices()
{
    QComboBox* combo = m_state->comboBox();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(StateCityProcess::allStates());
    combo->setPlaceholderText(i18n(QStringLiteral("storeState")));
    // A stored state that is no code of the list still shows as it was written.
    const QString name = m_form.stateName();
    if (!name.isEmpty() && combo->findText(name) < 0)
        combo->addItem(name);
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findText(name));
}

void StoreProfilePage::refreshCountryChoices()
{
    QComboBox* combo = m_country->comboBox();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(i18n(QStringLiteral("storeCountryBrazil")), StoreProfileForm::brazil);
    combo->addItem(i18n(QStringLiteral("storeCountryOther")), StoreProfileForm::otherCountry);
    combo->setCurrentIndex(combo->findData(m_form.whatsappCountry()));
}

void StoreProfilePage::applyWhatsappMask()
{
    m_fields.value(Text::Whatsapp)
        ->setInputFormatters({std::make_shared<MaskTextInputFormatter>(m_form.whatsappMask())});
}

void StoreProfilePage::showForm()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        showText(it.value(), m_form.text(it.key()));
    m_active->setChecked(m_form.isActive());
    refreshCountryChoices();
    applyWhatsappMask();
    refreshStateChoices();
    refreshForm();
}

void StoreProfilePage::refreshForm()
{
    refreshPictures();
    refreshLink();
    refreshCity();
}

void StoreProfilePage::refreshPictures()
{
    const std::shared_ptr<const StoreProfile> stored = m_form.loaded();
    const auto show = [](RoundPicture* area, const std::optional<QByteArray>& held, const Picture& fetched) {
        area->setPicture(held ? QImage::fromData(*held) : fetched.image);
    };
    show(m_logo, m_form.newLogo, m_storedLogo);
    show(m_banner, m_form.newBanner, m_storedBanner);
    const bool hasLogo = m_form.newLogo || (stored && !stored->logo.value_or(QString()).isEmpty());
    const bool hasBanner = m_form.newBanner || (stored && !stored->banner.value_or(QString()).isEmpty());
    m_logoButton->setText(i18n(hasLogo ? QStringLiteral("storeEditLogo") : QStringLiteral("storeSelectLogo")));
    m_bannerButton->setText(i18n(hasBanner ? QStringLiteral("storeEditBanner") : QStringLiteral("storeSelectBanner")));
    m_logo->setAccessibleName(m_logoButton->text());
    m_banner->setAccessibleName(m_bannerButton->text());
    // A stored picture not fetched yet (or changed by a save).
    for (const bool logo : {true, false}) {
        const QString url = stored ? (logo ? stored->logo : stored->banner).value_or(QString()) : QString();
        const Picture& shown = logo ? m_storedLogo : m_storedBanner;
        if (url != shown.url)
            launch(this, fetchStoredPicture(logo), "StoreProfilePage::fetchStoredPicture");
    }
}

QCoro::Task<> StoreProfilePage::fetchStoredPicture(bool logo)
{
    const std::shared_ptr<const StoreProfile> stored = m_form.loaded();
    const QString url = stored ? (logo ? stored->logo : stored->banner).value_or(QString()) : QString();
    Picture& slot = logo ? m_storedLogo : m_storedBanner;
    slot = Picture{url, QImage()};
    if (url.isEmpty())
        co_return;
    QPointer<StoreProfilePage> self(this);
    const std::optional<QByteArray> bytes = co_await getImagesFromString(url);
    if (!self)
        co_return;
    Picture& now = logo ? self->m_storedLogo : self->m_storedBanner;
    // Another save may have replaced the address meanwhile.
    if (now.url != url || !bytes)
        co_return;
    now.image = QImage::fromData(*bytes);
    self->refreshPictures();
}

std::optional<QString> StoreProfilePage::storeUrl() const
{
    StoreProfile shown;
    shown.slug = m_form.text(Text::Slug);
    return PublicLinks::storeUrl(CatalogConfigService::catalogBaseUrl(), &shown);
}

void StoreProfilePage::refreshLink()
{
    m_linkRow->setVisible(!m_form.text(Text::Slug).isEmpty());
}

void StoreProfilePage::refreshCity()
{
    m_cityProgress->setVisible(m_cityLoading);
    m_fields.value(Text::City)->setVisible(!m_cityLoading);
    m_cityFailure->setVisible(!m_cityLoading && m_citiesFailed);
}

void StoreProfilePage::showCitySuggestions()
{
    const QStringList names = m_form.citySuggestions(m_fields.value(Text::City)->text());
    m_suggestions->setStringList(names);
    if (names.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    // Under the field's box, as wide as it (the field draws its box 4 pixels inside its edges).
    CustomTextFormField* field = m_fields.value(Text::City);
    QLineEdit* edit = field->lineEdit();
    const QPoint topLeft = edit->mapFrom(field, QPoint(4, 0));
    const QPoint boxBottom = edit->mapFrom(field, QPoint(0, field->height() - 4));
    m_completer->complete(QRect(topLeft.x(), 0, field->width() - 8, boxBottom.y()));
}

QCoro::Task<> StoreProfilePage::loadCities(QString stateName)
{
    const auto code = StateCityProcess::stateAbbreviations().constFind(stateName);
    if (stateName.isEmpty() || code == StateCityProcess::stateAbbreviations().cend())
        co_return;
    QPointer<StoreProfilePage> self(this);
    const int request = ++m_cityRequest;
    m_cityLoading = true;
    m_citiesFailed = false;
    m_form.setCities({});
    refreshCity();
    const std::optional<QList<Municipio>> cities = co_await StateCityProcess::cityByState(*code);
    if (!self || self->m_cityRequest != request)
        co_return;
    self->m_form.setCities(cities.value_or(QList<Municipio>()));
    self->m_citiesFailed = !cities;
    self->m_cityLoading = false;
    self->refreshCity();
}

QCoro::Task<> StoreProfilePage::loadRecord()
{
    QPointer<StoreProfilePage> self(this);
    // The link shows the site the server configures.
    co_await CatalogConfigService::loadCatalogBaseUrl();
    if (!self)
        co_return;
    const std::optional<ResponseAPI> answer = co_await StoreProfileService::getMe();
    if (!self)
        co_return;
    // Unread, the screen still opens empty (a save creates the store), but says so.
    if (!answer)
        throw std::runtime_error("the store could not be read");
    if (answer->storeProfile) {
        self->m_form.fill(*answer->storeProfile);
        self->showForm();
    }
    co_await self->loadCities(self->m_form.stateName());
}

bool StoreProfilePage::validateForm()
{
    bool valid = true;
    for (QWidget* widget : checkedWidgets()) {
        if (widget == m_state)
            valid = m_state->validate() && valid;
        else
            valid = static_cast<CustomTextFormField*>(widget)->validate() && valid;
    }
    return valid;
}

QList<QWidget*> StoreProfilePage::checkedWidgets() const
{
    return {m_fields.value(Text::StoreName), m_fields.value(Text::Slug), m_state, m_fields.value(Text::City)};
}

QWidget* StoreProfilePage::firstInvalidWidget() const
{
    for (QWidget* widget : checkedWidgets()) {
        const bool failed =
            widget == m_state ? m_state->hasError() : static_cast<CustomTextFormField*>(widget)->hasError();
        if (failed)
            return widget;
    }
    return nullptr;
}

QString StoreProfilePage::savingText() const
{
    return i18n(QStringLiteral("storeSaving"));
}

QCoro::Task<QString> StoreProfilePage::availableStoreSlug(QString name)
{
    const QString base = PublicLinks::slugify(name);
    for (int attempt = 1; attempt <= StoreProfileForm::slugCandidates; ++attempt) {
        const QString candidate = StoreProfileForm::slugCandidate(base, attempt);
        const std::optional<ResponseAPI> answer = co_await StoreProfileService::checkSlug(candidate);
        // Unanswered, the other candidates would each wait out the same time limit behind the overlay.
        if (!answer)
            break;
        if (answer->available.value_or(false))
            co_return answer->slug.value_or(candidate);
    }
    co_return StoreProfileForm::timestampedSlug(base, QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<bool> StoreProfilePage::uploadHeldPicture(bool logo)
{
    const std::optional<QByteArray> held = logo ? m_form.newLogo : m_form.newBanner;
    if (!held)
        co_return true;
    QPointer<StoreProfilePage> self(this);
    ProgressOverlay::show(i18n(logo ? QStringLiteral("storeSendingLogo") : QStringLiteral("storeSendingBanner")));
    const std::optional<QString> encoded = co_await encodeOrNothing(*held, logo ? 512 : 1200, logo ? 60 : 55);
    if (!(self && self->isShown()))
        co_return false;
    if (!encoded)
        co_return true;
    std::optional<ResponseAPI> answer;
    if (logo)
        answer = co_await StoreProfileService::updateLogo(*encoded);
    else
        answer = co_await StoreProfileService::updateBanner(*encoded);
    if (!(self && self->isShown()))
        co_return false;
    if (!answer || !answer->storeProfile) {
        // The profile is saved; the picture stays held for the next save.
        self->reportSaveFailure(
            i18n(logo ? QStringLiteral("storeLogoUploadFailed") : QStringLiteral("storeBannerUploadFailed")));
        co_return false;
    }
    const std::shared_ptr<StoreProfile> kept = *answer->storeProfile;
    self->m_form.setLoaded(kept);
    // What was sent is what the new address shows: no need to fetch it back.
    (logo ? self->m_storedLogo : self->m_storedBanner) =
        Picture{(logo ? kept->logo : kept->banner).value_or(QString()), QImage::fromData(*held)};
    (logo ? self->m_form.newLogo : self->m_form.newBanner).reset();
    co_return true;
}

QCoro::Task<> StoreProfilePage::saveRecord(BusyScope& busy)
{
    QPointer<StoreProfilePage> self(this);
    const QString slug = co_await availableStoreSlug(m_form.text(Text::StoreName));
    if (!(self && self->isShown()))
        co_return;
    self->m_form.setText(Text::Slug, slug);
    showText(self->m_fields.value(Text::Slug), slug);
    self->refreshLink();

    const StoreProfile profile = self->m_form.build();
    std::optional<ResponseAPI> answer;
    if (self->m_form.loaded())
        answer = co_await StoreProfileService::update(profile);
    else
        answer = co_await StoreProfileService::create(profile);
    if (!(self && self->isShown()))
        co_return;
    if (!answer || !answer->storeProfile) {
        busy.release();
        self->reportSaveFailure(i18n(QStringLiteral("storeSaveFailed")));
        co_return;
    }
    self->m_form.setLoaded(*answer->storeProfile);

    for (const bool logo : {true, false}) {
        const bool goOn = co_await self->uploadHeldPicture(logo);
        if (!self)
            co_return;
        if (!goOn) {
            busy.release();
            self->redraw();
            co_return;
        }
    }
    busy.release();
    self->redraw();
    ProgressOverlay::toast(i18n(QStringLiteral("storeSaved")));
}

void StoreProfilePage::reportSaveFailure(const QString& text)
{
    // A toast over the form, and the same words kept under the save button.
    ProgressOverlay::toast(text);
    showSaveMessage(text);
}

QCoro::Task<> StoreProfilePage::pickPicture(bool logo)
{
    QPointer<StoreProfilePage> self(this);
    const std::optional<QByteArray> bytes = co_await PickerImage::getImageMac();
    if (!(self && self->isShown()) || !bytes)
        co_return;
    (logo ? self->m_form.newLogo : self->m_form.newBanner) = bytes;
    self->refreshForm();
}

void StoreProfilePage::copyLink()
{
    copyLinkWithToast(this, storeUrl());
}

QCoro::Task<> StoreProfilePage::openStore()
{
    const auto link = storeUrl();
    if (!link)
        co_return;
    co_await facility<UrlLauncher>().launch(QUrl(*link));
}

QCoro::Task<> StoreProfilePage::shareStore()
{
    const auto link = storeUrl();
    if (!link)
        co_return;
    co_await facility<ShareSheet>().share(*link, m_form.text(Text::StoreName));
}

void StoreProfilePage::retranslate()
{
    RecordEditorPage::retranslate();
    for (const auto& [field, keys] : std::as_const(m_fieldKeys)) {
        field->setLabel(i18n(keys.first));
        field->setHintText(i18n(keys.second));
    }
    m_active->setText(i18n(QStringLiteral("storeActive")));
    m_active->setAccessibleName(m_active->text());
    m_country->setLabel(i18n(QStringLiteral("storeCountry")));
    m_state->setLabel(i18n(QStringLiteral("storeState")));
    m_cityProgress->setAccessibleName(i18n(QStringLiteral("storeCitiesLoading")));
    m_cityFailureText->setText(i18n(QStringLiteral("storeCitiesFailed")));
    m_cityRetry->setText(i18n(QStringLiteral("knivesLoadRetry")));
    const std::pair<QPushButton*, const char*> linkTexts[] = {
        {m_copy, "storeCopyLink"}, {m_open, "storeOpen"}, {m_share, "storeShare"}};
    for (const auto& [button, key] : linkTexts) {
        button->setText(i18n(QString::fromLatin1(key)));
        button->setAccessibleName(button->text());
    }
    refreshCountryChoices();
    refreshStateChoices();
}
