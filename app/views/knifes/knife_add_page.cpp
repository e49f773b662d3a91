#include "views/knifes/knife_add_page.h"

#include "helpers/convert_date.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/money_input_formatter.h"
#include "helpers/picker_image.h"
#include "helpers/public_links.h"
#include "helpers/upper_case_text_formatter.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "platform/clipboard.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"
#include "router/navigator.h"
#include "services/catalog_config_service.h"
#include "services/classification_service.h"
#include "services/knife_service.h"
#include "services/store_profile_service.h"
#include "services/supplier_service.h"
#include "utils/colors.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/app_bar.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/form.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/responsive_view.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
constexpr int kPhotoSide = 200;
constexpr int kFieldInset = 4;
constexpr int kTileGap = 10;

// "empty or n": an empty field passes, else at least n characters as typed.
FieldValidator emptyOrAtLeast(int n, const char* messageKey)
{
    return [n, messageKey](const QString& value) -> std::optional<QString> {
        if (value.isEmpty() || value.size() >= n)
            return std::nullopt;
        return i18n(QString::fromLatin1(messageKey));
    };
}

FieldValidator atLeast(int n, const char* messageKey)
{
    return [n, messageKey](const QString& value) -> std::optional<QString> {
        if (value.size() >= n)
            return std::nullopt;
        return i18n(QString::fromLatin1(messageKey));
    };
}

QPushButton* outlinedButton(char16_t glyph, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(theme::materialIcon(glyph, colors::primaryColor, 18), text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1;"
                                         " border-radius: 18px; padding: 7px 14px; font-size: 14px; }"
                                         "QPushButton:hover { background: rgba(140, 72, 93, 0.08); }"
                                         "QPushButton:focus { border-width: 2px; }")
                              .arg(colors::primaryColor.name()));
    return button;
}

// The entry of `list` with the id of `wanted`, or none.
template <typename Record>
std::shared_ptr<Record> sameRecord(const QList<std::shared_ptr<Record>>& list, const std::shared_ptr<Record>& wanted)
{
    if (!wanted || !wanted->id)
        return nullptr;
    for (const auto& record : list) {
        if (record && record->id == wanted->id)
            return record;
    }
    return nullptr;
}

QString supplierName(const Supplier& supplier)
{
    return supplier.firstName.value_or(QString()) + QLatin1Char(' ') + supplier.lastName.value_or(QString());
}

// A copy of the texts of a field, empty when it is empty (the knife keeps what was typed).
std::optional<QString> typed(const CustomTextFormField* field)
{
    return field->text();
}

QString addPhotoText()
{
    return i18n(QStringLiteral("add")) + QLatin1Char(' ') + i18n(QStringLiteral("photo")).toLower();
}

const QString kRetryText = QStringLiteral("Tentar novamente");
const QString kBannerText =
    QStringLiteral("Alguns dados não puderam ser carregados. Verifique a conexão e tente novamente.");

} // namespace

KnifeAddPage::KnifeAddPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : Page(arguments, parent), m_args(arguments ? arguments : std::make_shared<ScreenArguments>()),
      m_knife(m_args->knife)
{
    setObjectName(QStringLiteral("KnifeAddPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(i18n(isEditMode() ? QStringLiteral("knifeEdit") : QStringLiteral("knifeAdd")), this);
    layout->addWidget(m_appBar);

    m_stack = new QStackedWidget(this);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new Spinner(40, colors::primaryColor, loading);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(new ResponsiveView(loading));

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("formBody"));
    m_scroll->setWidget(m_body);
    auto* formPage = new QWidget;
    auto* formLayout = new QVBoxLayout(formPage);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(m_scroll, 1);
    // The save button stays in sight under the form. Named as a bottom bar, it keeps
    // snack bars above it, so a message never covers the button.
    m_saveBar = new QWidget(formPage);
    m_saveBar->setObjectName(QStringLiteral("bottomNavigationBar"));
    m_saveBar->setAutoFillBackground(true);
    QPalette barPalette = m_saveBar->palette();
    barPalette.setColor(QPalette::Window, colors::blankColor);
    m_saveBar->setPalette(barPalette);
    formLayout->addWidget(m_saveBar);
    m_stack->addWidget(new ResponsiveView(formPage));
    layout->addWidget(m_stack, 1);

    m_form = new Form(this);
    buildForm();
    // Everything starts as built: a field that later shows something else was typed into.
    for (const LabeledField* field : m_body->findChildren<LabeledField*>())
        m_filled.insert(field, field->text());
    redraw();
    start();
}

KnifeAddPage::~KnifeAddPage() = default;

QStringList KnifeAddPage::statusChoices()
{
    return {QStringLiteral("sold"), QStringLiteral("inStock"), QStringLiteral("collection")};
}

bool KnifeAddPage::isEditMode() const
{
    return m_knife != nullptr;
}

QStringList KnifeAddPage::missingPhotos() const
{
    QStringList urls;
    for (const MissingPhoto& photo : m_missingPhotos)
        urls << photo.url;
    return urls;
}

QString KnifeAddPage::missingPhotoNames() const
{
    QStringList names;
    for (const MissingPhoto& photo : m_missingPhotos)
        names << i18n(QStringLiteral("photo")) + QStringLiteral(" %1").arg(photo.number);
    return names.join(QStringLiteral(", "));
}

QDate KnifeAddPage::firstPickableDate(const QDate& today)
{
    return QDate(today.year() - 1, 1, 1);
}

QDate KnifeAddPage::lastPickableDate(const QDate& today)
{
    return QDate(today.year() + 1, 1, 1);
}

// ---------------------------------------------------------------------------
// Building the form

CustomTextFormField* KnifeAddPage::addTextRow(const char* key, const QString& objectName, FieldValidator validator,
                                              bool multiline)
{
    CustomTextFormFieldOptions options;
    options.labelText = i18n(QString::fromLatin1(key));
    options.hintText = options.labelText;
    options.validator = std::move(validator);
    options.multiline = multiline;
    auto* field = new CustomTextFormField(std::move(options), m_body);
    field->setObjectName(objectName);
    m_labelKeys.insert(field, key);
    m_form->addField(field);
    return field;
}

CustomTextFormField* KnifeAddPage::addMoneyRow(const char* key, const QString& objectName, const QString& prefix,
                                               const char* messageKey, bool readOnly)
{
    CustomTextFormFieldOptions options;
    options.labelText = i18n(QString::fromLatin1(key));
    options.hintText = options.labelText;
    options.keyboardType = KeyboardType::Number;
    options.readOnly = readOnly;
    options.text = MoneyInputFormatter::format(0, prefix);
    options.inputFormatters = {std::make_shared<MoneyInputFormatter>(prefix)};
    if (messageKey) {
        options.validator = [messageKey](const QString& value) -> std::optional<QString> {
            if (MoneyInputFormatter::parse(value) >= 0)
                return std::nullopt;
            return i18n(QString::fromLatin1(messageKey));
        };
    }
    auto* field = new CustomTextFormField(std::move(options), m_body);
    field->setObjectName(objectName);
    m_labelKeys.insert(field, key);
    m_form->addField(field);
    return field;
}

void KnifeAddPage::buildForm()
{
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);

    // 0. What could not be loaded, with a way to try again.
    m_banner = new QFrame(m_body);
    m_banner->setObjectName(QStringLiteral("initErrorBanner"));
    m_banner->setStyleSheet(QStringLiteral("#initErrorBanner { background: #FFF3E0; border: 1px solid #FFB74D;"
                                           " border-radius: 8px; }"));
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 8, 8, 8);
    auto* bannerText = new QLabel(kBannerText, m_banner);
    bannerText->setObjectName(QStringLiteral("initErrorText"));
    bannerText->setWordWrap(true);
    bannerText->setFont(theme::font(14));
    bannerLayout->addWidget(bannerText, 1);
    m_retry = new QPushButton(kRetryText, m_banner);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(kRetryText);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                          " font-weight: 700; font-size: 14px; padding: 6px 10px; }")
                               .arg(colors::primaryColor.name()));
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_isLoading = true;
        m_initError.reset();
        redraw();
        start();
    });
    bannerLayout->addWidget(m_retry);
    column->addWidget(m_banner);

    // 1. Photos
    column->addWidget(buildPhotos());

    // 2. Supplier
    m_supplierChoice = new ChoiceField(i18n(QStringLiteral("supplier")), QStringLiteral("supplierChoice"), m_body);
    m_supplierChoice->setCheck([this]() -> std::optional<QString> {
        if (m_selectedSupplier)
            return std::nullopt;
        return i18n(QStringLiteral("supplierSelect"));
    });
    connect(m_supplierChoice->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_suppliers.size()) {
            m_selectedSupplier = m_suppliers.at(index);
            m_supplierChosen = true;
            return;
        }
        addSupplier();
    });
    m_form->addCheck([this] { return m_supplierChoice->validate(); });
    column->addWidget(m_supplierChoice);

    // 3. The rows of the form
    m_model = addTextRow("model", QStringLiteral("modelField"), atLeast(3, "insertModel"));
    m_code = addTextRow("knifeCode", QStringLiteral("knifeCodeField"), atLeast(3, "insertKnifeCode"));
    m_code->setInputFormatters({std::make_shared<UpperCaseTextFormatter>()});
    m_code->setOnChanged([this](const QString&) { syncPublicSlugFromCode(); });
    m_steel = addTextRow("insertSteel", QStringLiteral("steelTypeField"), emptyOrAtLeast(3, "insertTypeSteel"));
    m_construction = addTextRow("typeConstruction", QStringLiteral("constructionTypeField"),
                                emptyOrAtLeast(3, "insertTypeConstruction"));
    m_totalLength =
        addTextRow("totalLength", QStringLiteral("totalLengthField"), emptyOrAtLeast(2, "insertTotalLength"));
    m_bladeLength =
        addTextRow("bladeLength", QStringLiteral("bladeLengthField"), emptyOrAtLeast(2, "insertLengthLamina"));
    m_bladeWidth = addTextRow("bladeWidth", QStringLiteral("bladeWidthField"), emptyOrAtLeast(2, "insertBladeWidth"));
    m_spine =
        addTextRow("backThickness", QStringLiteral("spineThicknessField"), emptyOrAtLeast(2, "insertBackThickness"));
    m_handle =
        addTextRow("handleMaterial", QStringLiteral("handleMaterialField"), emptyOrAtLeast(3, "insertHandleMaterial"));
    m_sheath = addTextRow("sheathType", QStringLiteral("sheathField"), emptyOrAtLeast(3, "enterSheathType"));
    m_maker = addTextRow("cuttersName", QStringLiteral("knifeMakerNameField"), emptyOrAtLeast(3, "enterCuttersName"));
    m_date = addTextRow("purchaseDate", QStringLiteral("purchaseDateField"), emptyOrAtLeast(3, "enterPurchaseDate"));
    m_date->setReadOnly(true);
    m_date->setOnTap([this] { onPressedData(); });
    m_date->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // Keyboard users open the picker with Enter or Space.
    m_date->lineEdit()->installEventFilter(this);
    m_valueBRL = addMoneyRow("purchaseAmountInReais", QStringLiteral("purchaseValueBRLField"), QStringLiteral("R$ "),
                             "enterPurchaseAmountInReais", false);
    m_rate = addMoneyRow("dollarRate", QStringLiteral("usdExchangeRateField"), QStringLiteral("$ "), "enterDollarRate",
                         false);
    m_valueUSD = addMoneyRow("purchaseInDollars", QStringLiteral("purchaseValueUSDField"), QStringLiteral("$ "),
                             "enterThePurchaseAmountInDollars", true);
    m_sellingPrice =
        addMoneyRow("sellingPrice", QStringLiteral("sellingPriceField"), QStringLiteral("R$ "), nullptr, false);
    m_valueBRL->setOnChanged([this](const QString&) { recomputeDollarValue(); });
    m_rate->setOnChanged([this](const QString&) { recomputeDollarValue(); });

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    column->addLayout(m_grid);
    for (QWidget* field : std::initializer_list<QWidget*>{
             m_model, m_code, m_steel, m_construction, m_totalLength, m_bladeLength, m_bladeWidth, m_spine, m_handle,
             m_sheath, m_maker, m_date, m_valueBRL, m_rate, m_valueUSD, m_sellingPrice})
        m_gridRows << field;

    m_statusChoice = new ChoiceField(i18n(QStringLiteral("status")), QStringLiteral("statusChoice"), m_body);
    connect(m_statusChoice->comboBox(), &QComboBox::activated, this, [this](int index) {
        m_status = m_statusChoice->comboBox()->itemData(index).toString();
        m_statusChosen = true;
    });
    m_gridRows << m_statusChoice;

    m_classificationChoice =
        new ChoiceField(i18n(QStringLiteral("classification")), QStringLiteral("classificationChoice"), m_body);
    m_classificationChoice->setCheck([this]() -> std::optional<QString> {
        if (m_selectedClassification)
            return std::nullopt;
        return i18n(QStringLiteral("selectAClassification"));
    });
    connect(m_classificationChoice->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_classifications.size()) {
            m_selectedClassification = m_classifications.at(index);
            m_classificationChosen = true;
        }
    });
    m_form->addCheck([this] { return m_classificationChoice->validate(); });
    m_gridRows << m_classificationChoice;
    layoutRows(1);

    // The fields draw their frames 4 pixels inside their edges: the card and the button line up with them.
    const auto alignedWithFields = [&column](QWidget* widget) {
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
        inset->addWidget(widget);
        column->addLayout(inset);
    };
    alignedWithFields(buildPublication());

    m_notes = addTextRow("notes", QStringLiteral("notesField"), emptyOrAtLeast(3, "requiredNote"), true);
    column->addWidget(m_notes);

    column->addStretch();

    // 4. Save, in the bar under the form, with what went wrong with the last try just above it.
    auto* bar = new QVBoxLayout(m_saveBar);
    bar->setContentsMargins(16 + kFieldInset, 8, 16 + kFieldInset, 12);
    bar->setSpacing(6);
    m_saveMessage = new QLabel(m_saveBar);
    m_saveMessage->setObjectName(QStringLiteral("saveMessage"));
    m_saveMessage->setWordWrap(true);
    m_saveMessage->setFont(theme::font(14));
    QPalette messagePalette = m_saveMessage->palette();
    messagePalette.setColor(QPalette::WindowText, colors::redColor);
    m_saveMessage->setPalette(messagePalette);
    m_saveMessage->hide();
    bar->addWidget(m_saveMessage);
    m_save = new CustomElevatedButton(i18n(isEditMode() ? QStringLiteral("update") : QStringLiteral("save")),
                                      [this] { onSavePressed(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setParent(m_saveBar);
    bar->addWidget(m_save);
}

QWidget* KnifeAddPage::buildPhotos()
{
    auto* block = new QWidget(m_body);
    block->setObjectName(QStringLiteral("photosBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(kTileGap);

    m_addPhoto = new QToolButton(block);
    m_addPhoto->setObjectName(QStringLiteral("addPhotoButton"));
    m_addPhoto->setAccessibleName(addPhotoText());
    m_addPhoto->setToolTip(addPhotoText());
    m_addPhoto->setCursor(Qt::PointingHandCursor);
    m_addPhoto->setFixedSize(kPhotoSide, kPhotoSide);
    m_addPhoto->setIcon(theme::materialIcon(knifeglyph::addAPhoto, colors::blankColor, 80));
    m_addPhoto->setIconSize(QSize(80, 80));
    m_addPhoto->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 100px; }"
                                             "QToolButton:hover { background: #8A8A8A; }"
                                             "QToolButton:focus { border: 3px solid %2; }")
                                  .arg(colors::greyColor.name(), colors::primaryColor.name()));
    connect(m_addPhoto, &QToolButton::clicked, this, [this] { addPhoto(); });
    row->addWidget(m_addPhoto, 0, Qt::AlignTop);

    m_photoStrip = new QScrollArea(block);
    m_photoStrip->setObjectName(QStringLiteral("photoStrip"));
    m_photoStrip->setFrameShape(QFrame::NoFrame);
    m_photoStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_photoStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_photoStrip->setWidgetResizable(false);
    m_photoStrip->setFixedHeight(kPhotoSide + m_photoStrip->horizontalScrollBar()->sizeHint().height() + 2);
    m_photoTiles = new QWidget;
    m_photoTiles->setObjectName(QStringLiteral("photoTiles"));
    m_photoTilesLayout = new QHBoxLayout(m_photoTiles);
    m_photoTilesLayout->setContentsMargins(0, 0, 0, 0);
    m_photoTilesLayout->setSpacing(kTileGap);
    m_photoStrip->setWidget(m_photoTiles);
    row->addWidget(m_photoStrip, 1);
    row->addStretch(); // keeps the add button at the left while no photo is held
    layout->addLayout(row);

    // Saved photos that did not download: named, with a way to try again.
    m_missingNotice = new QFrame(block);
    m_missingNotice->setObjectName(QStringLiteral("missingPhotosNotice"));
    m_missingNotice->setStyleSheet(QStringLiteral("#missingPhotosNotice { background: #FFF3E0;"
                                                  " border: 1px solid #FFB74D; border-radius: 8px; }"));
    auto* noticeLayout = new QHBoxLayout(m_missingNotice);
    noticeLayout->setContentsMargins(12, 6, 8, 6);
    m_missingText = new QLabel(m_missingNotice);
    m_missingText->setObjectName(QStringLiteral("missingPhotosText"));
    m_missingText->setWordWrap(true);
    m_missingText->setFont(theme::font(14));
    noticeLayout->addWidget(m_missingText, 1);
    m_reloadPhotos = new QPushButton(m_missingNotice);
    m_reloadPhotos->setObjectName(QStringLiteral("reloadPhotosButton"));
    m_reloadPhotos->setCursor(Qt::PointingHandCursor);
    m_reloadPhotos->setIcon(theme::materialIcon(knifeglyph::refresh, colors::primaryColor, 18));
    m_reloadPhotos->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                                 " font-weight: 700; font-size: 14px; padding: 6px 10px; }"
                                                 "QPushButton:disabled { color: #9E9E9E; }")
                                      .arg(colors::primaryColor.name()));
    connect(m_reloadPhotos, &QPushButton::clicked, this, [this] { reloadMissingPhotos(); });
    noticeLayout->addWidget(m_reloadPhotos);
    m_missingNotice->hide();
    layout->addWidget(m_missingNotice);

    m_photosError = new QLabel(block);
    m_photosError->setObjectName(QStringLiteral("photosError"));
    m_photosError->setFont(theme::font(12));
    QPalette red = m_photosError->palette();
    red.setColor(QPalette::WindowText, colors::redColor);
    m_photosError->setPalette(red);
    m_photosError->hide();
    layout->addWidget(m_photosError);

    m_form->addCheck([this] {
        const bool ok = !m_photoBytes.isEmpty();
        m_photosError->setText(ok ? QString() : i18n(QStringLiteral("requiredOneImage")));
        m_photosError->setVisible(!ok);
        return ok;
    });
    return block;
}

QWidget* KnifeAddPage::buildPublication()
{
    auto* card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("publicationCard"));
    card->setStyleSheet(QStringLiteral("#publicationCard { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->setSpacing(4);

    const QString heading = QStringLiteral("Publicação no catálogo");
    m_publicationHeader = new QToolButton(card);
    m_publicationHeader->setObjectName(QStringLiteral("publicationHeader"));
    m_publicationHeader->setAccessibleName(heading);
    m_publicationHeader->setText(heading);
    m_publicationHeader->setCheckable(true);
    m_publicationHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_publicationHeader->setIcon(theme::materialIcon(knifeglyph::storefront, colors::primaryColor, 24));
    m_publicationHeader->setIconSize(QSize(24, 24));
    m_publicationHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_publicationHeader->setCursor(Qt::PointingHandCursor);
    m_publicationHeader->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent;"
                                                      " font-size: 17px; font-weight: 600; color: black;"
                                                      " padding: 10px 8px; text-align: left; }"
                                                      "QToolButton:focus { background: rgba(140, 72, 93, 0.08); }"));
    connect(m_publicationHeader, &QToolButton::toggled, this, &KnifeAddPage::setPublicationExpanded);
    m_publicationArrow = new QToolButton(card);
    m_publicationArrow->setObjectName(QStringLiteral("publicationArrow"));
    m_publicationArrow->setAccessibleName(heading);
    m_publicationArrow->setFocusPolicy(Qt::NoFocus);
    m_publicationArrow->setIconSize(QSize(24, 24));
    m_publicationArrow->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent;"
                                                     " padding: 8px; }"));
    connect(m_publicationArrow, &QToolButton::clicked, m_publicationHeader, &QToolButton::toggle);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    headerRow->addWidget(m_publicationHeader, 1);
    headerRow->addWidget(m_publicationArrow);
    layout->addLayout(headerRow);

    m_publicationContent = new QWidget(card);
    m_publicationContent->setObjectName(QStringLiteral("publicationContent"));
    auto* content = new QVBoxLayout(m_publicationContent);
    content->setContentsMargins(8, 0, 8, 0);
    content->setSpacing(6);

    m_isPublicSwitch = new ToggleSwitch(QStringLiteral("Publicar no catálogo"), m_publicationContent);
    m_isPublicSwitch->setObjectName(QStringLiteral("isPublicSwitch"));
    connect(m_isPublicSwitch, &ToggleSwitch::clicked, this, [this](bool on) {
        m_publicationChosen = true;
        onPublicChanged(on);
    });
    // The switches start where the fields draw their frames.
    auto* publicRow = new QHBoxLayout;
    publicRow->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
    publicRow->addWidget(m_isPublicSwitch);
    content->addLayout(publicRow);

    CustomTextFormFieldOptions titleOptions;
    titleOptions.labelText = QStringLiteral("Título público");
    titleOptions.hintText = titleOptions.labelText;
    m_publicTitle = new CustomTextFormField(std::move(titleOptions), m_publicationContent);
    m_publicTitle->setObjectName(QStringLiteral("publicTitleField"));
    content->addWidget(m_publicTitle);

    CustomTextFormFieldOptions descriptionOptions;
    descriptionOptions.labelText = QStringLiteral("Descrição pública");
    descriptionOptions.multiline = true;
    m_publicDescription = new CustomTextFormField(std::move(descriptionOptions), m_publicationContent);
    m_publicDescription->setObjectName(QStringLiteral("publicDescriptionField"));
    content->addWidget(m_publicDescription);

    auto* switches = new QHBoxLayout;
    switches->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
    switches->setSpacing(16);
    m_showPriceSwitch = new ToggleSwitch(QStringLiteral("Mostrar preço"), m_publicationContent);
    m_showPriceSwitch->setObjectName(QStringLiteral("showPriceSwitch"));
    connect(m_showPriceSwitch, &ToggleSwitch::toggled, this, [this](bool on) { m_showPrice = on; });
    connect(m_showPriceSwitch, &ToggleSwitch::clicked, this, [this] { m_publicationChosen = true; });
    m_highlightedSwitch = new ToggleSwitch(QStringLiteral("Destacar faca"), m_publicationContent);
    m_highlightedSwitch->setObjectName(QStringLiteral("highlightedSwitch"));
    connect(m_highlightedSwitch, &ToggleSwitch::toggled, this, [this](bool on) { m_highlighted = on; });
    connect(m_highlightedSwitch, &ToggleSwitch::clicked, this, [this] { m_publicationChosen = true; });
    switches->addWidget(m_showPriceSwitch, 1);
    switches->addWidget(m_highlightedSwitch, 1);
    content->addLayout(switches);

    CustomTextFormFieldOptions slugOptions;
    slugOptions.labelText = QStringLiteral("Código/link público");
    slugOptions.hintText = QStringLiteral("codigo-da-faca");
    slugOptions.readOnly = true;
    m_publicSlug = new CustomTextFormField(std::move(slugOptions), m_publicationContent);
    m_publicSlug->setObjectName(QStringLiteral("publicSlugField"));
    content->addWidget(m_publicSlug);

    m_linkButtons = new QWidget(m_publicationContent);
    m_linkButtons->setObjectName(QStringLiteral("linkButtons"));
    auto* links = new QHBoxLayout(m_linkButtons);
    links->setContentsMargins(4, 4, 4, 4);
    links->setSpacing(8);
    auto* copy = outlinedButton(knifeglyph::contentCopy, QStringLiteral("Copiar link"),
                                QStringLiteral("copyLinkButton"), m_linkButtons);
    connect(copy, &QPushButton::clicked, this, [this] { copyPublicLink(); });
    auto* open = outlinedButton(knifeglyph::openInNew, QStringLiteral("Ver página pública"),
                                QStringLiteral("openLinkButton"), m_linkButtons);
    connect(open, &QPushButton::clicked, this, [this] { openPublicLink(); });
    auto* share = outlinedButton(knifeglyph::share, QStringLiteral("Compartilhar WhatsApp"),
                                 QStringLiteral("shareWhatsAppButton"), m_linkButtons);
    connect(share, &QPushButton::clicked, this, [this] { shareOnWhatsApp(); });
    links->addWidget(copy);
    links->addWidget(open);
    links->addWidget(share);
    links->addStretch();
    content->addWidget(m_linkButtons);

    layout->addWidget(m_publicationContent);
    setPublicationExpanded(false);
    return card;
}

void KnifeAddPage::retranslate()
{
    m_appBar->setTitle(i18n(isEditMode() ? QStringLiteral("knifeEdit") : QStringLiteral("knifeAdd")));
    for (auto it = m_labelKeys.cbegin(); it != m_labelKeys.cend(); ++it) {
        const QString text = i18n(QString::fromLatin1(it.value()));
        it.key()->setLabel(text);
        if (auto* field = qobject_cast<CustomTextFormField*>(it.key()))
            field->setHintText(text);
    }
    m_supplierChoice->setLabel(i18n(QStringLiteral("supplier")));
    m_statusChoice->setLabel(i18n(QStringLiteral("status")));
    m_classificationChoice->setLabel(i18n(QStringLiteral("classification")));
    m_addPhoto->setAccessibleName(addPhotoText());
    m_addPhoto->setToolTip(addPhotoText());
    m_save->setLabel(i18n(isEditMode() ? QStringLiteral("update") : QStringLiteral("save")));
    redraw();
}

// ---------------------------------------------------------------------------
// Start

QCoro::Task<> KnifeAddPage::start()
{
    QPointer<KnifeAddPage> self(this);
    try {
        // Side by side; each records its own failure.
        auto catalog = runInitializationTask(loadCatalogSettings());
        auto suppliers = runInitializationTask(getSuppliers());
        auto classifications = runInitializationTask(getClassifications());
        co_await catalog;
        co_await suppliers;
        co_await classifications;
        if (!self)
            co_return;
        try {
            co_await recoverData();
        } catch (const std::exception& e) {
            if (self)
                self->m_initError = QString::fromUtf8(e.what());
        }
        // Gone, or taken off the history meanwhile: nothing to draw.
        if (!self || (self->navigator() && !self->isShown()))
            co_return;
        self->m_isLoading = false;
        if (!self->m_firstShown) {
            self->m_firstShown = true;
            self->setPublicationExpanded(self->m_isPublic);
        }
        self->redraw();
    } catch (...) {
        if (self) {
            self->m_isLoading = false;
            if (!self->m_initError)
                self->m_initError = QStringLiteral("unknown error");
            self->redraw();
        }
    }
}

QCoro::Task<> KnifeAddPage::runInitializationTask(QCoro::Task<> task)
{
    QPointer<KnifeAddPage> self(this);
    try {
        co_await task;
    } catch (const std::exception& e) {
        if (self && !self->m_initError)
            self->m_initError = QString::fromUtf8(e.what());
    } catch (...) {
        if (self && !self->m_initError)
            self->m_initError = QStringLiteral("unknown error");
    }
}

QCoro::Task<> KnifeAddPage::loadCatalogSettings()
{
    QPointer<KnifeAddPage> self(this);
    co_await CatalogConfigService::loadCatalogBaseUrl();
    if (!self)
        co_return;
    auto profile = co_await StoreProfileService::getStoreProfile();
    if (self)
        self->m_storeProfile = profile;
}

QCoro::Task<> KnifeAddPage::getSuppliers()
{
    QPointer<KnifeAddPage> self(this);
    auto list = co_await SupplierService::getSuppliers(m_args->authUser);
    if (!self)
        co_return;
    self->m_suppliers = list;
    // A reload (after "Tentar novamente") brings new records: the choice follows by id.
    self->m_selectedSupplier = sameRecord(self->m_suppliers, self->m_selectedSupplier);
}

QCoro::Task<> KnifeAddPage::getClassifications()
{
    QPointer<KnifeAddPage> self(this);
    auto list = co_await ClassificationService::getClassification();
    if (!self)
        co_return;
    self->m_classifications = list;
    self->m_selectedClassification = sameRecord(self->m_classifications, self->m_selectedClassification);
}

namespace {
// Every download at once; each answer in the place of its URL, nothing where it failed.
QCoro::Task<QList<std::optional<QByteArray>>> downloadEach(QStringList urls)
{
    std::vector<QCoro::Task<std::optional<QByteArray>>> downloads;
    downloads.reserve(urls.size());
    for (const QString& url : std::as_const(urls))
        downloads.push_back(getImagesFromString(url));
    QList<std::optional<QByteArray>> answers;
    for (auto& download : downloads)
        answers.append(co_await download);
    co_return answers;
}
} // namespace

QCoro::Task<> KnifeAddPage::recoverData()
{
    QPointer<KnifeAddPage> self(this);
    const std::shared_ptr<Knife> knife = m_knife;
    if (!knife)
        co_return;
    const QStringList urls = knife->photos.value_or(QStringList());
    const QList<std::optional<QByteArray>> downloads = co_await downloadEach(urls);
    if (!self)
        co_return;
    if (!m_photosChanged) {
        m_photoBytes.clear();
        m_missingPhotos.clear();
        for (int i = 0; i < urls.size(); ++i) {
            if (downloads.at(i))
                m_photoBytes.append(*downloads.at(i));
            else
                m_missingPhotos.append({i + 1, urls.at(i)});
        }
    }

    fill(m_code, knife->knifeCode.value_or(QString()));
    fill(m_model, knife->model.value_or(QString()));
    fill(m_steel, knife->steelType.value_or(QString()));
    fill(m_construction, knife->constructionType.value_or(QString()));
    fill(m_totalLength, knife->totalLength.value_or(QString()));
    fill(m_bladeLength, knife->bladeLength.value_or(QString()));
    fill(m_bladeWidth, knife->bladeWidth.value_or(QString()));
    fill(m_spine, knife->spineThickness.value_or(QString()));
    fill(m_handle, knife->handleMaterial.value_or(QString()));
    fill(m_sheath, knife->sheath.value_or(QString()));
    fill(m_maker, knife->knifeMakerName.value_or(QString()));
    fill(m_notes, knife->notes.value_or(QString()));

    if (!m_publicationChosen) {
        m_isPublic = knife->isPublic;
        m_showPrice = knife->showPrice;
        m_highlighted = knife->highlighted;
    }
    const QString title = knife->publicTitle.value_or(QString());
    fill(m_publicTitle, !title.isEmpty() ? title : knife->model.value_or(QString()));
    fill(m_publicDescription, knife->publicDescription.value_or(QString()));
    m_storedPublicSlug = knife->publicSlug;

    const QString code = knife->knifeCode.value_or(QString());
    fill(m_publicSlug, slugify(!code.isEmpty() ? code : knife->publicSlug.value_or(QString())));

    fill(m_valueBRL, MoneyInputFormatter::format(knife->purchaseValueBRL.value_or(0), QStringLiteral("R$ ")));
    fill(m_rate, MoneyInputFormatter::format(knife->usdExchangeRate.value_or(0), QStringLiteral("$ ")));
    fill(m_valueUSD, MoneyInputFormatter::format(knife->purchaseValueUSD.value_or(0), QStringLiteral("$ ")));
    fill(m_sellingPrice, MoneyInputFormatter::format(knife->sellingPrice.value_or(0), QStringLiteral("R$ ")));

    if (!m_dateChosen) {
        m_selectedDate = ConvertDate::parseDate(knife->purchaseDate);
        showDate();
    }

    if (!m_statusChosen) {
        m_extraStatus.clear();
        m_status = QStringLiteral("inStock");
        const QString stored = knife->status.value_or(QString());
        if (statusChoices().contains(stored)) {
            m_status = stored;
        } else if (!stored.isEmpty()) {
            // Saving must not turn, say, a reserved knife into one in stock behind the user's back.
            m_extraStatus = stored;
            m_status = stored;
        }
    }

    if (knife->supplier && !m_supplierChosen) {
        m_selectedSupplier = sameRecord(m_suppliers, knife->supplier);
        if (!m_selectedSupplier) {
            m_suppliers.prepend(knife->supplier);
            m_selectedSupplier = knife->supplier;
        }
    }
    if (knife->classification && !m_classificationChosen) {
        m_selectedClassification = sameRecord(m_classifications, knife->classification);
        if (!m_selectedClassification) {
            m_classifications.prepend(knife->classification);
            m_selectedClassification = knife->classification;
        }
    }
}

void KnifeAddPage::fill(LabeledField* field, const QString& value)
{
    if (field->text() != m_filled.value(field))
        return;
    field->setText(value);
    m_filled.insert(field, value);
}

// ---------------------------------------------------------------------------
// Drawing the state

void KnifeAddPage::redraw()
{
    m_stack->setCurrentIndex(m_isLoading ? 0 : 1);
    m_banner->setVisible(m_initError.has_value());
    m_isPublicSwitch->setChecked(m_isPublic);
    m_showPriceSwitch->setChecked(m_showPrice);
    m_highlightedSwitch->setChecked(m_highlighted);
    refreshPhotos();
    refreshSupplierChoices();
    refreshStatusChoices();
    refreshClassificationChoices();
    refreshLinkButtons();
}

void KnifeAddPage::refreshPhotos()
{
    while (QLayoutItem* item = m_photoTilesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // A photo that did not load keeps its place on the knife; the ones in hand fill the other places.
    // Each tile is shown at once: one waiting for its first show does not count in the layout, and
    // the strip would be measured as empty.
    int loaded = 0;
    int missing = 0;
    for (int slot = 0; slot < heldPhotoCount(); ++slot) {
        const bool placeholderHere = missing < m_missingPhotos.size() &&
                                     (m_missingPhotos.at(missing).number - 1 <= slot || loaded >= m_photoBytes.size());
        const QString name = i18n(QStringLiteral("photo")) + QStringLiteral(" %1").arg(slot + 1);
        if (!placeholderHere) {
            const int index = loaded++;
            auto* tile = new PhotoTile(QImage::fromData(m_photoBytes.at(index)), kPhotoSide, m_photoTiles);
            tile->setObjectName(QStringLiteral("photoTile%1").arg(index));
            tile->setAccessibleName(name);
            connect(tile, &PhotoTile::clicked, this, [this, index] { openPhoto(index); });
            m_photoTilesLayout->addWidget(tile);
            tile->show();
            continue;
        }
        const QString missingName =
            i18n(QStringLiteral("photo")) + QStringLiteral(" %1").arg(m_missingPhotos.at(missing).number);
        auto* placeholder = new QToolButton(m_photoTiles);
        placeholder->setObjectName(QStringLiteral("missingPhoto%1").arg(missing++));
        placeholder->setAccessibleName(missingName);
        placeholder->setFixedSize(kPhotoSide, kPhotoSide);
        placeholder->setCursor(Qt::PointingHandCursor);
        placeholder->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        placeholder->setIcon(theme::materialIcon(knifeglyph::brokenImage, colors::greyColor, 56));
        placeholder->setIconSize(QSize(56, 56));
        placeholder->setText(
            missingName + QLatin1Char('\n') +
            i18n(m_reloadingPhotos ? QStringLiteral("loadingPhotos") : QStringLiteral("photoNotLoaded")));
        placeholder->setEnabled(!m_reloadingPhotos);
        placeholder->setStyleSheet(QStringLiteral("QToolButton { background: #F5F5F5; color: #424242; font-size: 14px;"
                                                  " border: 2px dashed #BDBDBD; border-radius: 6px; }"
                                                  "QToolButton:focus { border-color: %1; }")
                                       .arg(colors::primaryColor.name()));
        connect(placeholder, &QToolButton::clicked, this, [this] { reloadMissingPhotos(); });
        m_photoTilesLayout->addWidget(placeholder);
        placeholder->show();
    }
    m_photoTiles->adjustSize();
    m_photoStrip->setVisible(heldPhotoCount() > 0);
    m_addPhoto->setVisible(heldPhotoCount() < maxPhotos);
    if (!m_photoBytes.isEmpty() && !m_photosError->isHidden())
        m_photosError->hide();

    m_missingNotice->setVisible(!m_missingPhotos.isEmpty());
    m_missingText->setText(i18n(QStringLiteral("photosNotLoaded")).arg(missingPhotoNames()));
    m_reloadPhotos->setText(
        i18n(m_reloadingPhotos ? QStringLiteral("loadingPhotos") : QStringLiteral("loadPhotosAgain")));
    m_reloadPhotos->setAccessibleName(m_reloadPhotos->text());
    m_reloadPhotos->setEnabled(!m_reloadingPhotos);
}

void KnifeAddPage::refreshSupplierChoices()
{
    QComboBox* combo = m_supplierChoice->comboBox();
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    for (int i = 0; i < m_suppliers.size(); ++i) {
        const auto& supplier = m_suppliers.at(i);
        combo->addItem(supplier ? supplierName(*supplier) : QString());
        if (supplier && supplier == m_selectedSupplier)
            selected = i;
    }
    combo->addItem(theme::materialIcon(knifeglyph::add, colors::primaryColor, 18), i18n(QStringLiteral("supplierAdd")));
    combo->setPlaceholderText(i18n(QStringLiteral("supplierSelect")));
    combo->setCurrentIndex(selected);
}

void KnifeAddPage::refreshStatusChoices()
{
    QComboBox* combo = m_statusChoice->comboBox();
    const QSignalBlocker blocker(combo);
    combo->clear();
    QStringList codes = statusChoices();
    if (!m_extraStatus.isEmpty())
        codes << m_extraStatus;
    for (const QString& code : codes)
        combo->addItem(i18n(code), code);
    combo->setCurrentIndex(std::max(0, int(codes.indexOf(m_status))));
}

void KnifeAddPage::refreshClassificationChoices()
{
    QComboBox* combo = m_classificationChoice->comboBox();
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    for (int i = 0; i < m_classifications.size(); ++i) {
        const auto& classification = m_classifications.at(i);
        combo->addItem(classification ? classification->acronym.value_or(QString()) + QStringLiteral(" - ") +
                                            classification->name.value_or(QString())
                                      : QString());
        if (classification && classification == m_selectedClassification)
            selected = i;
    }
    combo->setPlaceholderText(i18n(QStringLiteral("selectAClassification")));
    combo->setCurrentIndex(selected);
}

void KnifeAddPage::refreshLinkButtons()
{
    m_linkButtons->setVisible(knifePublicUrl().has_value());
}

void KnifeAddPage::layoutRows(int columns)
{
    if (columns == m_gridColumns)
        return;
    m_gridColumns = columns;
    for (QWidget* row : std::as_const(m_gridRows))
        m_grid->removeWidget(row);
    for (int i = 0; i < m_gridRows.size(); ++i)
        m_grid->addWidget(m_gridRows.at(i), i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void KnifeAddPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // Wide windows take the rows two by two; narrow ones one under the other.
    layoutRows(std::min(width(), ResponsiveView::maxContentWidth) >= wideLayoutWidth ? 2 : 1);
}

bool KnifeAddPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_date && watched == m_date->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            onPressedData();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

bool KnifeAddPage::isPublicationExpanded() const
{
    return !m_publicationContent->isHidden();
}

void KnifeAddPage::setPublicationExpanded(bool expanded)
{
    {
        const QSignalBlocker blocker(m_publicationHeader);
        m_publicationHeader->setChecked(expanded);
    }
    m_publicationContent->setVisible(expanded);
    m_publicationArrow->setIcon(
        theme::materialIcon(expanded ? knifeglyph::expandLess : knifeglyph::expandMore, colors::darkColor, 24));
}

// ---------------------------------------------------------------------------
// Public code and links

QString KnifeAddPage::slugify(const QString& text)
{
    return PublicLinks::slugify(text);
}

QString KnifeAddPage::knifeCodeSlug() const
{
    const QString fromCode = slugify(m_code->text());
    if (!fromCode.isEmpty())
        return fromCode;
    const QString fromStored = slugify(m_storedPublicSlug.value_or(QString()));
    if (!fromStored.isEmpty())
        return fromStored;
    const QString fromField = slugify(m_publicSlug->text());
    if (!fromField.isEmpty())
        return fromField;
    const QString title = m_publicTitle->text();
    return slugify(title.isEmpty() ? m_model->text() : title);
}

void KnifeAddPage::syncPublicSlugFromCode()
{
    m_publicSlug->setText(knifeCodeSlug());
    refreshLinkButtons();
}

std::optional<QString> KnifeAddPage::knifePublicUrl() const
{
    if (!m_storeProfile || m_storeProfile->slug.value_or(QString()).isEmpty() || m_publicSlug->text().isEmpty())
        return std::nullopt;
    return CatalogConfigService::catalogBaseUrl() + QStringLiteral("/loja/") + *m_storeProfile->slug +
           QStringLiteral("/faca/") + m_publicSlug->text();
}

QString KnifeAddPage::shareText() const
{
    return QStringLiteral("Olá, tenho interesse na faca ") + m_publicTitle->text() + QStringLiteral(".\nLink: ") +
           knifePublicUrl().value_or(QString());
}

void KnifeAddPage::copyPublicLink()
{
    const auto link = knifePublicUrl();
    if (!link)
        return;
    facility<Clipboard>().setText(*link);
    showToast(this, QStringLiteral("Link copiado"));
}

QCoro::Task<> KnifeAddPage::openPublicLink()
{
    const auto link = knifePublicUrl();
    if (!link)
        co_return;
    try {
        co_await facility<UrlLauncher>().launch(QUrl(*link));
    } catch (...) {
    }
}

QCoro::Task<> KnifeAddPage::shareOnWhatsApp()
{
    if (!knifePublicUrl())
        co_return;
    const QString text = shareText();
    const QString subject = m_publicTitle->text();
    try {
        co_await facility<ShareSheet>().share(text, subject);
    } catch (...) {
    }
}

void KnifeAddPage::onPublicChanged(bool isPublic)
{
    m_isPublic = isPublic;
    if (m_publicTitle->text().isEmpty())
        m_publicTitle->setText(m_model->text());
    if (m_publicSlug->text().isEmpty())
        syncPublicSlugFromCode();
}

// ---------------------------------------------------------------------------
// Money and date

void KnifeAddPage::setMoney(CustomTextFormField* field, double value)
{
    const QString prefix =
        field == m_valueBRL || field == m_sellingPrice ? QStringLiteral("R$ ") : QStringLiteral("$ ");
    field->setText(MoneyInputFormatter::format(value, prefix));
}

double KnifeAddPage::moneyValue(const CustomTextFormField* field) const
{
    return MoneyInputFormatter::parse(field->text());
}

void KnifeAddPage::recomputeDollarValue()
{
    const double reais = moneyValue(m_valueBRL);
    const double rate = moneyValue(m_rate);
    setMoney(m_valueUSD, reais > 0 && rate > 0 ? reais / rate : 0.0);
}

void KnifeAddPage::showDate()
{
    m_date->setText(ConvertDate::formatDateToString(m_selectedDate));
}

QCoro::Task<> KnifeAddPage::onPressedData()
{
    QPointer<KnifeAddPage> self(this);
    try {
        const QDate today = QDate::currentDate();
        const QDate first = firstPickableDate(today);
        const QDate last = lastPickableDate(today);

        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("datePicker"));
        content->setStyleSheet(
            QStringLiteral("#datePicker { background: #303030; }"
                           "QCalendarWidget QWidget { alternate-background-color: #3A3A3A; }"
                           "QCalendarWidget QAbstractItemView { background: #303030; color: white;"
                           " selection-background-color: %1; selection-color: white; }"
                           "QCalendarWidget QAbstractItemView:disabled { color: #757575; }"
                           "QCalendarWidget QToolButton { color: white; background: transparent; font-size: 15px;"
                           " padding: 4px 8px; }"
                           "QCalendarWidget QMenu { background: #424242; color: white; }"
                           "QCalendarWidget QSpinBox { color: white; background: #424242; }"
                           "#qt_calendar_navigationbar { background: #212121; }"
                           "QPushButton { color: #F48FB1; background: transparent; border: none; font-size: 15px;"
                           " font-weight: 600; padding: 8px 14px; }"
                           "QPushButton:focus { background: rgba(255, 255, 255, 0.08); }")
                .arg(colors::primaryColor.name()));
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(12, 12, 12, 8);
        auto* calendar = new QCalendarWidget(content);
        calendar->setObjectName(QStringLiteral("datePickerCalendar"));
        calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendar->setFirstDayOfWeek(Qt::Sunday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setDateRange(first, last);
        QTextCharFormat weekend;
        weekend.setForeground(QColor(0xF4, 0x8F, 0xB1));
        calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
        calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
        // A stored date outside the range opens the picker at the nearest end of it.
        const QDate marked = m_selectedDate.value_or(today);
        calendar->setSelectedDate(std::clamp(marked, first, last));
        calendar->setMinimumSize(320, 280);
        // The style's stock arrows (green on this theme) give way to white chevrons.
        const std::pair<const char*, char16_t> arrows[] = {{"qt_calendar_prevmonth", knifeglyph::chevronLeft},
                                                           {"qt_calendar_nextmonth", knifeglyph::chevronRight}};
        for (const auto& [name, glyph] : arrows) {
            if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name))) {
                QIcon icon = theme::materialIcon(glyph, Qt::white, 22);
                // At either end of the range the arrow is disabled: grey, not white.
                icon.addPixmap(theme::materialIcon(glyph, QColor(0x75, 0x75, 0x75), 22).pixmap(22, 22),
                               QIcon::Disabled);
                arrow->setIcon(icon);
                arrow->setIconSize(QSize(22, 22));
            }
        }
        layout->addWidget(calendar);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
        cancel->setObjectName(QStringLiteral("datePickerCancel"));
        auto* ok = new QPushButton(QStringLiteral("OK"), content);
        ok->setObjectName(QStringLiteral("datePickerOk"));
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        layout->addLayout(buttons);
        QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeModal(content); });
        QObject::connect(ok, &QPushButton::clicked, content,
                         [content, calendar] { closeModal(content, calendar->selectedDate()); });
        QObject::connect(calendar, &QCalendarWidget::activated, content,
                         [content](const QDate& date) { closeModal(content, date); });

        const std::any result = co_await showDialog(this, content);
        if (!(self && self->isShown()))
            co_return;
        if (const QDate* picked = std::any_cast<QDate>(&result)) {
            self->m_selectedDate = *picked;
            self->m_dateChosen = true;
            self->showDate();
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Photos

QCoro::Task<> KnifeAddPage::addPhoto()
{
    QPointer<KnifeAddPage> self(this);
    try {
        const std::optional<QByteArray> bytes = co_await PickerImage::getImageMac();
        if (!(self && self->isShown()) || !bytes)
            co_return;
        if (self->heldPhotoCount() >= maxPhotos)
            co_return;
        self->m_photoBytes.append(*bytes);
        self->m_photosChanged = true;
        self->refreshPhotos();
    } catch (const std::exception& e) {
        if (self)
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> KnifeAddPage::openPhoto(int index)
{
    QPointer<KnifeAddPage> self(this);
    if (index < 0 || index >= m_photoBytes.size())
        co_return;
    try {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("photoDialog"));
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        layout->addWidget(new PictureView(QImage::fromData(m_photoBytes.at(index)), content), 1);
        const QString removeText = i18n(QStringLiteral("remove"));
        auto* remove =
            new QPushButton(theme::materialIcon(knifeglyph::deleteBin, colors::blankColor, 20), removeText, content);
        remove->setObjectName(QStringLiteral("removePhotoButton"));
        remove->setAccessibleName(removeText);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 6px; padding: 10px 24px; font-size: 16px;"
                                             " font-weight: 600; }"
                                             "QPushButton:focus { border: 2px solid %2; }")
                                  .arg(colors::redColor.name(), colors::darkColor.name()));
        layout->addWidget(remove, 0, Qt::AlignHCenter);
        QPointer<QWidget> dialog(content);
        connect(remove, &QPushButton::clicked, this, [this, dialog, index] { confirmPhotoRemoval(dialog, index); });
        co_await showDialog(this, content);
    } catch (...) {
    }
}

QCoro::Task<> KnifeAddPage::confirmPhotoRemoval(QPointer<QWidget> photoDialog, int index)
{
    QPointer<KnifeAddPage> self(this);
    try {
        const bool confirmed =
            co_await confirmSheet(this, i18n(QStringLiteral("warning")), i18n(QStringLiteral("youWantDeleteThisImage")),
                                  i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel")));
        if (!confirmed || !(self && self->isShown()))
            co_return;
        if (index >= 0 && index < self->m_photoBytes.size()) {
            self->m_photoBytes.removeAt(index);
            self->m_photosChanged = true;
        }
        if (photoDialog)
            closeModal(photoDialog);
        self->refreshPhotos();
    } catch (...) {
    }
}

QCoro::Task<> KnifeAddPage::reloadMissingPhotos()
{
    if (m_reloadingPhotos || m_missingPhotos.isEmpty())
        co_return;
    QPointer<KnifeAddPage> self(this);
    const QList<MissingPhoto> wanted = m_missingPhotos;
    QStringList urls;
    for (const MissingPhoto& photo : wanted)
        urls << photo.url;
    // Up to the download limit: the placeholders say what is awaited, and the form stays usable.
    m_reloadingPhotos = true;
    refreshPhotos();
    const QList<std::optional<QByteArray>> downloads = co_await downloadEach(urls);
    if (!(self && self->isShown()))
        co_return;
    self->m_reloadingPhotos = false;
    for (int i = 0; i < wanted.size(); ++i) {
        if (!downloads.at(i))
            continue;
        for (int j = 0; j < self->m_missingPhotos.size(); ++j) {
            if (self->m_missingPhotos.at(j).url == wanted.at(i).url) {
                self->m_missingPhotos.removeAt(j);
                break;
            }
        }
        // Back in its place on the knife: after the photos in hand that come before it.
        int before = wanted.at(i).number - 1;
        for (const MissingPhoto& still : std::as_const(self->m_missingPhotos))
            before -= still.number < wanted.at(i).number ? 1 : 0;
        self->m_photoBytes.insert(std::clamp(before, 0, int(self->m_photoBytes.size())), *downloads.at(i));
    }
    self->refreshPhotos();
}

// ---------------------------------------------------------------------------
// Supplier created on the spot

QCoro::Task<> KnifeAddPage::addSupplier()
{
    QPointer<KnifeAddPage> self(this);
    Navigator* navigator = this->navigator();
    if (!navigator) {
        refreshSupplierChoices();
        co_return;
    }
    try {
        m_args->isEdit = false;
        m_args->supplier.reset();
        const std::any result = co_await navigator->push(QStringLiteral("/suppliers_add"), m_args);
        if (!(self && self->isShown()))
            co_return;
        ScreenArgumentsPtr returned;
        if (const auto* given = std::any_cast<ScreenArgumentsPtr>(&result))
            returned = *given;
        self->m_selectedSupplier.reset();
        if (returned && returned->supplier) {
            const std::shared_ptr<Supplier> created = returned->supplier;
            co_await self->getSuppliers();
            if (!(self && self->isShown()))
                co_return;
            self->m_selectedSupplier = sameRecord(self->m_suppliers, created);
        }
        self->m_supplierChosen = true;
        self->refreshSupplierChoices();
    } catch (const std::exception& e) {
        if (self) {
            self->refreshSupplierChoices();
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
        }
    }
}

// ---------------------------------------------------------------------------
// Saving

bool KnifeAddPage::validateForm()
{
    return m_form->validate();
}

QCoro::Task<> KnifeAddPage::onSavePressed()
{
    if (m_saving || m_isLoading)
        co_return;
    QPointer<KnifeAddPage> self(this);
    showSaveMessage(QString());
    if (!validateForm()) {
        showSaveMessage(i18n(QStringLiteral("checkFieldsError")));
        showSnackbar(this, i18n(QStringLiteral("checkFieldsError")));
        scrollToFirstError();
        co_return;
    }
    if (!m_missingPhotos.isEmpty()) {
        // Every photo is sent again: one that is not in hand would be gone from the knife for good.
        m_saving = true;
        bool confirmed = false;
        try {
            confirmed = co_await confirmSheet(this, i18n(QStringLiteral("warning")),
                                              i18n(QStringLiteral("saveWithoutMissingPhotos")).arg(missingPhotoNames()),
                                              i18n(QStringLiteral("saveWithoutThem")), i18n(QStringLiteral("cancel")));
        } catch (const std::exception& e) {
            qDebug() << "Save confirmation failed:" << e.what();
        }
        if (!(self && self->isShown()))
            co_return;
        self->m_saving = false;
        if (!confirmed)
            co_return;
    }
    co_await self->saveKnife();
}

void KnifeAddPage::showSaveMessage(const QString& text)
{
    m_saveMessage->setText(text);
    m_saveMessage->setVisible(!text.isEmpty());
}

void KnifeAddPage::scrollToFirstError()
{
    // In the order the form shows its rows.
    QWidget* first = nullptr;
    if (!m_photosError->isHidden())
        first = m_photosError->parentWidget();
    else if (m_supplierChoice->hasError())
        first = m_supplierChoice;
    for (int i = 0; !first && i < m_gridRows.size(); ++i) {
        QWidget* row = m_gridRows.at(i);
        const auto* field = qobject_cast<LabeledField*>(row);
        const auto* choice = qobject_cast<ChoiceField*>(row);
        if ((field && field->hasError()) || (choice && choice->hasError()))
            first = row;
    }
    if (!first && m_notes->hasError())
        first = m_notes;
    if (!first)
        return;
    // Once the error texts have taken their room.
    QPointer<QWidget> target(first);
    QTimer::singleShot(0, this, [this, target] {
        if (!target)
            return;
        m_body->layout()->activate();
        m_scroll->ensureWidgetVisible(target, 0, 16);
    });
}

QCoro::Task<> KnifeAddPage::saveKnife()
{
    QPointer<KnifeAddPage> self(this);
    bool overlay = false;
    m_saving = true;
    try {
        const QString title = m_publicTitle->text().isEmpty() ? m_model->text() : m_publicTitle->text();
        syncPublicSlugFromCode();

        auto knife = std::make_shared<Knife>();
        knife->id = m_knife ? m_knife->id : std::nullopt;
        knife->authUser = m_args->authUser;
        knife->supplier = m_selectedSupplier;
        knife->classification = m_selectedClassification;
        knife->model = typed(m_model);
        knife->knifeCode = typed(m_code);
        knife->steelType = typed(m_steel);
        knife->constructionType = typed(m_construction);
        knife->totalLength = typed(m_totalLength);
        knife->bladeLength = typed(m_bladeLength);
        knife->bladeWidth = typed(m_bladeWidth);
        knife->spineThickness = typed(m_spine);
        knife->handleMaterial = typed(m_handle);
        knife->sheath = typed(m_sheath);
        knife->knifeMakerName = typed(m_maker);
        knife->purchaseDate = ConvertDate::formatDate(m_selectedDate);
        knife->notes = typed(m_notes);
        knife->purchaseValueBRL = moneyValue(m_valueBRL);
        knife->usdExchangeRate = moneyValue(m_rate);
        knife->purchaseValueUSD = moneyValue(m_valueUSD);
        knife->sellingPrice = moneyValue(m_sellingPrice);
        knife->status = m_status;
        knife->isPublic = m_isPublic;
        knife->publicTitle = title;
        knife->publicDescription = typed(m_publicDescription);
        knife->publicSlug = m_publicSlug->text();
        knife->showPrice = m_showPrice;
        knife->highlighted = m_highlighted;
        knife->viewsCount = 0;
        const bool isNew = m_knife == nullptr;

        // Encoding four large photos takes a moment: the overlay also keeps a second press out.
        ProgressOverlay::show(i18n(QStringLiteral("loading")));
        overlay = true;
        const QStringList photos = co_await PickerImage::resizeImagesListBase64(m_photoBytes);
        knife->photos = photos;
        std::optional<ResponseAPI> answer;
        if (isNew)
            answer = co_await KnifeService::post(knife);
        else
            answer = co_await KnifeService::put(knife);
        ProgressOverlay::dismiss();
        overlay = false;
        if (!(self && self->isShown()))
            co_return;
        self->m_saving = false;
        if (!answer) {
            // Refused: nothing was stored, so the input stays for another try.
            self->showSaveMessage(i18n(QStringLiteral("knifeSaveFailed")));
            showSnackbar(self, i18n(QStringLiteral("knifeSaveFailed")));
            co_return;
        }
        ScreenArgumentsPtr args = self->m_args;
        args->tabIndex = 1;
        args->knife.reset();
        self->navigator()->replaceAll(QStringLiteral("/home"), args);
    } catch (const std::exception& e) {
        if (overlay)
            ProgressOverlay::dismiss();
        if (self) {
            self->m_saving = false;
            self->showSaveMessage(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
        }
    } catch (...) {
        if (overlay)
            ProgressOverlay::dismiss();
        if (self) {
            self->m_saving = false;
            self->showSaveMessage(QStringLiteral("Erro: unknown error"));
            showSnackbar(self, QStringLiteral("Erro: unknown error"));
        }
    }
}
