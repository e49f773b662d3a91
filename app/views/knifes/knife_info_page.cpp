#include "views/knifes/knife_info_page.h"

#include "helpers/async.h"
#include "helpers/convert_date.h"
#include "helpers/format_read.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/pdf_helper.h"
#include "helpers/public_links.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "router/navigator.h"
#include "services/catalog_config_service.h"
#include "services/knife_service.h"
#include "utils/colors.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_sheet.h"
#include "widgets/modal_layer.h"
#include "widgets/photo_view.h"
#include "widgets/busy_scope.h"
#include "widgets/responsive_view.h"
#include "widgets/row_text.h"
#include "widgets/snackbar.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTileSide = 100;
constexpr int kTileGap = 10;

QString money(const std::optional<double>& value, const char* locale)
{
    if (!value)
        return {};
    return FormatRead::formatRead(QString::number(*value, 'f', 6), QString::fromLatin1(locale));
}

QFrame* line(QWidget* parent)
{
    return theme::horizontalRule(parent, colors::greyColor);
}

} // namespace

KnifeInfoPage::KnifeInfoPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : Page(arguments, parent), m_args(arguments ? arguments : std::make_shared<ScreenArguments>())
{
    setObjectName(QStringLiteral("KnifeInfoPage"));
    m_knife = m_args->knife;
    recoverDate();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(i18n(QStringLiteral("knifeInformation")), this);
    auto* printButton =
        m_appBar->addAction(knifeglyph::pictureAsPdf, i18n(QStringLiteral("print")), QStringLiteral("printButton"));
    connect(printButton, &QToolButton::clicked, this, [this] { launch(this, print(), "KnifeInfoPage::print"); });
    layout->addWidget(m_appBar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("infoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildBody());
    layout->addWidget(new ResponsiveView(scroll, this), 1);

    buildActionMenu();

    const QStringList photos = m_knife ? m_knife->photos.value_or(QStringList()) : QStringList();
    for (int i = 0; i < photos.size(); ++i)
        launch(this, loadPhoto(i, photos.at(i)), "KnifeInfoPage::loadPhoto");
    launch(this, loadSupplierPhoto(), "KnifeInfoPage::loadSupplierPhoto");
}

KnifeInfoPage::~KnifeInfoPage() = default;

void KnifeInfoPage::recoverDate()
{
    if (!m_knife)
        return;
    m_valueBRL = money(m_knife->purchaseValueBRL, "pt_BR");
    m_dollarRate = money(m_knife->usdExchangeRate, "en_US");
    m_valueUSD = money(m_knife->purchaseValueUSD, "en_US");
    m_status = m_knife->status.value_or(QString());
    m_sellingPrice = money(m_knife->sellingPrice, "pt_BR");
}

QWidget* KnifeInfoPage::buildBody()
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("infoBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(8);

    // 1. Photos
    m_photoStrip = new QScrollArea(m_body);
    m_photoStrip->setObjectName(QStringLiteral("photoStrip"));
    m_photoStrip->setFrameShape(QFrame::NoFrame);
    m_photoStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_photoStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_photoStrip->setFixedHeight(kTileSide + m_photoStrip->horizontalScrollBar()->sizeHint().height() + 2);
    auto* tiles = new QWidget;
    auto* tilesLayout = new QHBoxLayout(tiles);
    tilesLayout->setContentsMargins(0, 0, 0, 0);
    tilesLayout->setSpacing(kTileGap);
    const QStringList photos = m_knife ? m_knife->photos.value_or(QStringList()) : QStringList();
    for (int i = 0; i < photos.size(); ++i) {
        auto* tile = new PhotoTile(QImage(), kTileSide, tiles);
        tile->setObjectName(QStringLiteral("photoTile%1").arg(i));
        tile->setAccessibleName(i18n(QStringLiteral("photo")) + QStringLiteral(" %1").arg(i + 1));
        connect(tile, &PhotoTile::clicked, this, [this, tile] {
            if (!tile->picture().isNull())
                launch(this, showPhoto(this, tile->picture()), "KnifeInfoPage::showPhoto");
        });
        tilesLayout->addWidget(tile);
        m_tiles << tile;
    }
    tilesLayout->addStretch();
    tiles->adjustSize();
    m_photoStrip->setWidget(tiles);
    m_photoStrip->setVisible(!photos.isEmpty());
    column->addWidget(m_photoStrip);

    // 2. Separator
    auto* separator = new QHBoxLayout;
    separator->setSpacing(8);
    m_separatorText = new QLabel(i18n(QStringLiteral("knifeData")), m_body);
    m_separatorText->setObjectName(QStringLiteral("separatorText"));
    m_separatorText->setFont(theme::font(14));
    QPalette grey = m_separatorText->palette();
    grey.setColor(QPalette::WindowText, colors::greyColor);
    m_separatorText->setPalette(grey);
    separator->addWidget(line(m_body), 1);
    separator->addWidget(m_separatorText);
    separator->addWidget(line(m_body), 1);
    column->addLayout(separator);

    // 3. Supplier card
    m_supplierCard = new QPushButton(m_body);
    m_supplierCard->setObjectName(QStringLiteral("supplierCard"));
    theme::styleButton(m_supplierCard, theme::ButtonKind::Card);
    auto* card = new QVBoxLayout(m_supplierCard);
    card->setContentsMargins(12, 10, 12, 10);
    card->setSpacing(8);
    m_supplierHeading = new QLabel(i18n(QStringLiteral("supplier")), m_supplierCard);
    m_supplierHeading->setObjectName(QStringLiteral("supplierHeading"));
    m_supplierHeading->setFont(theme::font(18, 700));
    card->addWidget(m_supplierHeading);
    auto* person = new QHBoxLayout;
    person->setSpacing(16);
    m_avatar = new Avatar(30, m_supplierCard);
    m_avatar->setObjectName(QStringLiteral("supplierAvatar"));
    person->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    const std::shared_ptr<Supplier> supplier = m_knife ? m_knife->supplier : nullptr;
    auto* firstName = new QLabel(supplier ? supplier->firstName.value_or(QString()) : QString(), m_supplierCard);
    firstName->setObjectName(QStringLiteral("supplierFirstName"));
    firstName->setFont(theme::font(16, 500));
    auto* lastName = new QLabel(supplier ? supplier->lastName.value_or(QString()) : QString(), m_supplierCard);
    lastName->setObjectName(QStringLiteral("supplierLastName"));
    lastName->setFont(theme::font(14));
    QPalette quiet = lastName->palette();
    quiet.setColor(QPalette::WindowText, colors::mutedTextColor);
    lastName->setPalette(quiet);
    names->addStretch();
    names->addWidget(firstName);
    names->addWidget(lastName);
    names->addStretch();
    person->addLayout(names, 1);
    card->addLayout(person);
    for (QWidget* child : m_supplierCard->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_supplierCard->setMinimumHeight(card->sizeHint().height());
    m_supplierCard->setAccessibleName(i18n(QStringLiteral("supplier")) + QStringLiteral(": ") + firstName->text() +
                                      QLatin1Char(' ') + lastName->text());
    connect(m_supplierCard, &QPushButton::clicked, this, &KnifeInfoPage::openSupplier);
    column->addWidget(m_supplierCard);

    // 4. The properties
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);
    buildRows();

    // 5. Room under the last row (also for the action button floating over it).
    column->addSpacing(32 + 72);
    column->addStretch();
    return m_body;
}

void KnifeInfoPage::buildRows()
{
    for (RowText* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();

    const Knife* knife = m_knife.get();
    const Classification* classification = knife ? knife->classification.get() : nullptr;
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    const QList<QPair<const char*, QString>> entries = {
        {"classification", classification ? text(classification->name) : QString()},
        {"acronym", classification ? text(classification->acronym) : QString()},
        {"description", classification ? i18n(text(classification->description)) : QString()},
        {"knifeCode", knife ? text(knife->knifeCode) : QString()},
        {"model", knife ? text(knife->model) : QString()},
        {"insertSteel", knife ? text(knife->steelType) : QString()},
        {"typeConstruction", knife ? text(knife->constructionType) : QString()},
        {"totalLength", knife ? text(knife->totalLength) : QString()},
        {"bladeLength", knife ? text(knife->bladeLength) : QString()},
        {"bladeWidth", knife ? text(knife->bladeWidth) : QString()},
        {"backThickness", knife ? text(knife->spineThickness) : QString()},
        {"handleMaterial", knife ? text(knife->handleMaterial) : QString()},
        {"sheathType", knife ? text(knife->sheath) : QString()},
        {"cuttersName", knife ? text(knife->knifeMakerName) : QString()},
        {"purchaseDate",
         knife ? ConvertDate::formatDateToString(ConvertDate::parseDate(knife->purchaseDate)) : QString()},
        {"purchaseAmountInReais", m_valueBRL},
        {"dollarRateOnTheDayOfPurchase", m_dollarRate},
        {"purchaseInDollars", m_valueUSD},
        {"status", m_status.isEmpty() ? QString() : i18n(m_status)},
        {"sellingPrice", m_sellingPrice},
        {"notes", knife ? text(knife->notes) : QString()},
    };
    for (const auto& [key, value] : entries) {
        auto* row = new RowText(i18n(QString::fromLatin1(key)) + QStringLiteral(": "), value, m_body);
        row->setObjectName(QString::fromLatin1(key) + QStringLiteral("Row"));
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
}

void KnifeInfoPage::buildActionMenu()
{
    if (!m_menu) {
        m_menu = new KnifeActionMenu(this);
        m_menu->keepInCorner();
    }
    QList<KnifeActionMenu::Entry> entries = KnifeActionMenu::editAndDelete(
        [this] { edit(); }, [this] { launch(this, confirmDelete(), "KnifeInfoPage::confirmDelete"); });
    entries.insert(1, {i18n(QStringLiteral("duplicateKnife")), knifeglyph::fileCopy, colors::primaryColor,
                       QStringLiteral("duplicateAction"), [this] { duplicate(); }});
    m_menu->setEntries(entries);
}

void KnifeInfoPage::retranslate()
{
    m_appBar->setTitle(i18n(QStringLiteral("knifeInformation")));
    m_separatorText->setText(i18n(QStringLiteral("knifeData")));
    m_supplierHeading->setText(i18n(QStringLiteral("supplier")));
    buildRows();
    buildActionMenu(); // the entries in the new language
}

// ---------------------------------------------------------------------------

// Each photo on its own, so a slow one does not hold back the others.
QCoro::Task<> KnifeInfoPage::loadPhoto(int index, QString url)
{
    QPointer<KnifeInfoPage> self(this);
    const std::optional<QByteArray> bytes = co_await getImagesFromString(url);
    if (self && bytes && index < self->m_tiles.size())
        self->m_tiles.at(index)->setPicture(QImage::fromData(*bytes));
}

QCoro::Task<> KnifeInfoPage::loadSupplierPhoto()
{
    QPointer<KnifeInfoPage> self(this);
    if (!m_knife || !m_knife->supplier || m_knife->supplier->photo.value_or(QString()).isEmpty())
        co_return;
    const std::optional<QByteArray> bytes = co_await getImagesFromString(m_knife->supplier->photo);
    if (!self || !bytes)
        co_return;
    self->m_avatar->setPicture(QImage::fromData(*bytes));
}

QCoro::Task<> KnifeInfoPage::print()
{
    QPointer<KnifeInfoPage> self(this);
    if (m_busy)
        co_return;
    const QList<DialogAction> actions = {
        DialogAction{i18n(QStringLiteral("no")), false, false, QStringLiteral("printNoButton")},
        DialogAction{i18n(QStringLiteral("yes")), true, true, QStringLiteral("printYesButton")},
    };
    const std::any answer =
        co_await showAlertDialog(this, QString(), i18n(QStringLiteral("doYouWantToPrintThePurchasePrice?")), actions);
    const bool* withPrices = std::any_cast<bool>(&answer);
    if (!withPrices || !(self && self->isShown()) || m_busy)
        co_return;
    // Photos are downloaded for the sheet: say that something is happening.
    BusyScope busy(m_busy, i18n(QStringLiteral("loading")));
    // The list that opened this screen loaded the store profile; the sheet prints the knife's link from it.
    const std::optional<QString> link =
        m_knife ? PublicLinks::knifeUrl(CatalogConfigService::catalogBaseUrl(), m_args->storeProfile.get(), *m_knife)
                : std::nullopt;
    const std::optional<QString> file = co_await PdfHelper::generatePdf(m_knife, !*withPrices, link);
    busy.release();
    if (file)
        co_await PdfHelper::openPdf(*file);
}

void KnifeInfoPage::edit()
{
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    m_args->knife = m_knife;
    m_args->isEdit = true;
    navigator->open(QStringLiteral("/knifes_add"), m_args);
}

void KnifeInfoPage::duplicate()
{
    Navigator* navigator = this->navigator();
    if (!navigator || !m_knife)
        return;
    m_args->knife.reset();
    m_args->isEdit = false;
    m_args->knifeToCopy = m_knife;
    navigator->open(QStringLiteral("/knifes_add"), m_args);
}

void KnifeInfoPage::openSupplier()
{
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    m_args->supplier = m_knife ? m_knife->supplier : nullptr;
    m_args->readOnly = true;
    navigator->open(QStringLiteral("/suppliers_info"), m_args);
}

QCoro::Task<> KnifeInfoPage::confirmDelete()
{
    QPointer<KnifeInfoPage> self(this);
    if (m_busy)
        co_return;
    const bool confirmed = co_await confirmSheet(this, i18n(QStringLiteral("warning")),
                                                 i18n(QStringLiteral("whenDeletingAllKnifeDataWillBeLost")),
                                                 i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel")));
    if (!confirmed || !(self && self->isShown()) || m_busy)
        co_return;
    const std::shared_ptr<Knife> knife = m_knife;
    BusyScope busy(m_busy, i18n(QStringLiteral("loading")));
    std::optional<ResponseAPI> answer;
    try {
        answer = co_await KnifeService::delete_(knife);
    } catch (const std::exception& e) {
        busy.release();
        if (self)
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    busy.release();
    if (!(self && self->isShown()))
        co_return;
    if (!answer) {
        // Refused: the knife is still there, so the screen stays.
        showSnackbar(self, i18n(QStringLiteral("knifeDeleteFailed")));
        co_return;
    }
    self->navigator()->pop(KnifeDeleted{knife->id.value_or(QString())});
}
