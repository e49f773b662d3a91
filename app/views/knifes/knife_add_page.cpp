#include "views/knifes/knife_add_page.h"

#include "helpers/async.h"
#include "helpers/convert_date.h"
#include "helpers/localization.h"
#include "helpers/money_input_formatter.h"
#include "helpers/picker_image.h"
#include "helpers/upper_case_text_formatter.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "router/navigator.h"
#include "services/catalog_config_service.h"
#include "services/classification_service.h"
#include "services/knife_service.h"
#include "services/store_profile_service.h"
#include "services/supplier_service.h"
#include "views/knifes/knife_choice_lists.h"
#include "views/knifes/knife_date_picker.h"
#include "views/knifes/knife_photo_strip.h"
#include "views/knifes/knife_publication_section.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/form.h"
#include "widgets/responsive_view.h"
#include "widgets/snackbar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using Text = KnifeForm::Text;
using Money = KnifeForm::Money;

constexpr int kFieldInset = 4; // the fields draw their frames this far inside their edges

// A form rule's message key turned into the field's message.
std::optional<QString> translated(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    return i18n(*key);
}

} // namespace

KnifeAddPage::KnifeAddPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : RecordEditorPage(arguments,
                       arguments && arguments->knife ? QStringLiteral("knifeEdit") : QStringLiteral("knifeAdd"),
                       arguments && arguments->knife ? QStringLiteral("update") : QStringLiteral("save"), parent),
      m_args(arguments ? arguments : std::make_shared<ScreenArguments>()),
      // The knife as given when the editor opened (the shared arguments change under it).
      m_form(std::make_shared<KnifeForm>(m_args->knife, m_args->knifeToCopy))
{
    setObjectName(QStringLiteral("KnifeAddPage"));
    // Taken: the shared arguments must not make the next new knife a copy too.
    m_args->knifeToCopy.reset();
    m_checks = new Form(this);
    buildForm();
    redraw();
    startLoading();
}

KnifeAddPage::~KnifeAddPage() = default;

QStringList KnifeAddPage::missingPhotos() const
{
    QStringList urls;
    for (const KnifeForm::MissingPhoto& photo : m_form->missingPhotos())
        urls << photo.url;
    return urls;
}

bool KnifeAddPage::isPublicationExpanded() const
{
    return m_publication->isExpanded();
}

std::optional<QString> KnifeAddPage::knifePublicUrl() const
{
    return m_form->publicUrl(CatalogConfigService::catalogBaseUrl());
}

QString KnifeAddPage::shareText() const
{
    return m_form->shareText(CatalogConfigService::catalogBaseUrl());
}

// ---------------------------------------------------------------------------
// Building the form

CustomTextFormField* KnifeAddPage::addTextRow(Text field, const char* key, const QString& objectName, bool multiline)
{
    CustomTextFormFieldOptions options;
    options.labelText = i18n(QString::fromLatin1(key));
    options.hintText = options.labelText;
    options.validator = [field](const QString& value) { return translated(KnifeForm::textCheck(field, value)); };
    options.multiline = multiline;
    options.onChanged = [this, field](const QString& text) { m_form->setText(field, text); };
    auto* row = new CustomTextFormField(std::move(options), formBody());
    row->setObjectName(objectName);
    m_labelKeys.insert(row, key);
    m_texts.insert(field, row);
    m_checks->addField(row);
    return row;
}

CustomTextFormField* KnifeAddPage::addMoneyRow(Money field, const char* key, const QString& objectName, bool readOnly)
{
    const QString prefix = KnifeForm::moneyPrefix(field);
    CustomTextFormFieldOptions options;
    options.labelText = i18n(QString::fromLatin1(key));
    options.hintText = options.labelText;
    options.keyboardType = KeyboardType::Number;
    options.readOnly = readOnly;
    options.text = MoneyInputFormatter::format(0, prefix);
    options.inputFormatters = {std::make_shared<MoneyInputFormatter>(prefix)};
    options.validator = [field](const QString& value) {
        return translated(KnifeForm::moneyCheck(field, MoneyInputFormatter::parse(value)));
    };
    options.onChanged = [this, field](const QString& text) {
        m_form->setMoney(field, MoneyInputFormatter::parse(text));
        showMoney(Money::PurchaseUSD);
    };
    auto* row = new CustomTextFormField(std::move(options), formBody());
    row->setObjectName(objectName);
    m_labelKeys.insert(row, key);
    m_money.insert(field, row);
    m_checks->addField(row);
    return row;
}

void KnifeAddPage::buildForm()
{
    QVBoxLayout* column = formLayout();

    // 1. Photos
    m_photos = new KnifePhotoStrip(m_form, formBody());
    m_checks->addCheck([this] { return m_photos->validate(); });
    column->addWidget(m_photos);

    // 2. Supplier
    m_supplierChoice = new ChoiceField(i18n(QStringLiteral("supplier")), QStringLiteral("supplierChoice"), formBody());
    m_supplierChoice->setCheck([this] { return translated(m_form->supplierCheck()); });
    connect(m_supplierChoice->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_form->suppliers().size()) {
            m_form->chooseSupplier(index);
            return;
        }
        launch(this, addSupplier(), "KnifeAddPage::addSupplier");
    });
    m_checks->addCheck([this] { return m_supplierChoice->validate(); });
    column->addWidget(m_supplierChoice);

    // 3. The rows of the form
    addTextRow(Text::Model, "model", QStringLiteral("modelField"));
    CustomTextFormField* code = addTextRow(Text::Code, "knifeCode", QStringLiteral("knifeCodeField"));
    code->setInputFormatters({std::make_shared<UpperCaseTextFormatter>()});
    code->setOnChanged([this](const QString& text) {
        m_form->setText(Text::Code, text);
        m_publication->refreshLink();
    });
    addTextRow(Text::Steel, "insertSteel", QStringLiteral("steelTypeField"));
    addTextRow(Text::Construction, "typeConstruction", QStringLiteral("constructionTypeField"));
    addTextRow(Text::TotalLength, "totalLength", QStringLiteral("totalLengthField"));
    addTextRow(Text::BladeLength, "bladeLength", QStringLiteral("bladeLengthField"));
    addTextRow(Text::BladeWidth, "bladeWidth", QStringLiteral("bladeWidthField"));
    addTextRow(Text::SpineThickness, "backThickness", QStringLiteral("spineThicknessField"));
    addTextRow(Text::HandleMaterial, "handleMaterial", QStringLiteral("handleMaterialField"));
    addTextRow(Text::Sheath, "sheathType", QStringLiteral("sheathField"));
    addTextRow(Text::Maker, "cuttersName", QStringLiteral("knifeMakerNameField"));

    CustomTextFormFieldOptions dateOptions;
    dateOptions.labelText = i18n(QStringLiteral("purchaseDate"));
    dateOptions.hintText = dateOptions.labelText;
    dateOptions.validator = [](const QString& value) { return translated(KnifeForm::dateCheck(value)); };
    dateOptions.readOnly = true;
    dateOptions.onTap = [this] { launch(this, onPressedData(), "KnifeAddPage::onPressedData"); };
    m_date = new CustomTextFormField(std::move(dateOptions), formBody());
    m_date->setObjectName(QStringLiteral("purchaseDateField"));
    m_labelKeys.insert(m_date, "purchaseDate");
    m_checks->addField(m_date);
    m_date->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // Keyboard users open the picker with Enter or Space.
    m_date->lineEdit()->installEventFilter(this);

    addMoneyRow(Money::PurchaseBRL, "purchaseAmountInReais", QStringLiteral("purchaseValueBRLField"), false);
    addMoneyRow(Money::ExchangeRate, "dollarRate", QStringLiteral("usdExchangeRateField"), false);
    addMoneyRow(Money::PurchaseUSD, "purchaseInDollars", QStringLiteral("purchaseValueUSDField"), true);
    addMoneyRow(Money::SellingPrice, "sellingPrice", QStringLiteral("sellingPriceField"), false);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    column->addLayout(m_grid);
    for (Text field : {Text::Model, Text::Code, Text::Steel, Text::Construction, Text::TotalLength, Text::BladeLength,
                       Text::BladeWidth, Text::SpineThickness, Text::HandleMaterial, Text::Sheath, Text::Maker})
        m_gridRows << m_texts.value(field);
    m_gridRows << m_date;
    for (Money field : {Money::PurchaseBRL, Money::ExchangeRate, Money::PurchaseUSD, Money::SellingPrice})
        m_gridRows << m_money.value(field);

    m_statusChoice = new ChoiceField(i18n(QStringLiteral("status")), QStringLiteral("statusChoice"), formBody());
    connect(m_statusChoice->comboBox(), &QComboBox::activated, this,
            [this](int index) { m_form->chooseStatus(m_statusChoice->comboBox()->itemData(index).toString()); });
    m_gridRows << m_statusChoice;

    m_classificationChoice =
        new ChoiceField(i18n(QStringLiteral("classification")), QStringLiteral("classificationChoice"), formBody());
    m_classificationChoice->setCheck([this] { return translated(m_form->classificationCheck()); });
    connect(m_classificationChoice->comboBox(), &QComboBox::activated, this,
            [this](int index) { m_form->chooseClassification(index); });
    m_checks->addCheck([this] { return m_classificationChoice->validate(); });
    m_gridRows << m_classificationChoice;
    layoutRows(1);

    // The card lines up with the frames the fields draw inside their edges.
    m_publication = new KnifePublicationSection(m_form, formBody());
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
    inset->addWidget(m_publication);
    column->addLayout(inset);

    column->addWidget(addTextRow(Text::Notes, "notes", QStringLiteral("notesField"), true));
    column->addStretch();
}

void KnifeAddPage::retranslate()
{
    for (auto it = m_labelKeys.cbegin(); it != m_labelKeys.cend(); ++it) {
        const QString text = i18n(QString::fromLatin1(it.value()));
        it.key()->setLabel(text);
        if (auto* field = qobject_cast<CustomTextFormField*>(it.key()))
            field->setHintText(text);
    }
    m_supplierChoice->setLabel(i18n(QStringLiteral("supplier")));
    m_statusChoice->setLabel(i18n(QStringLiteral("status")));
    m_classificationChoice->setLabel(i18n(QStringLiteral("classification")));
    m_photos->retranslate();
    RecordEditorPage::retranslate();
}

// ---------------------------------------------------------------------------
// Start: three tasks side by side, then the knife into the form.

QCoro::Task<> KnifeAddPage::loadRecord()
{
    QPointer<KnifeAddPage> self(this);
    auto catalog = keepFirstError(loadCatalogSettings());
    auto suppliers = keepFirstError(getSuppliers());
    auto classifications = keepFirstError(getClassifications());
    co_await catalog;
    co_await suppliers;
    co_await classifications;
    if (self)
        co_await self->recoverData();
}

void KnifeAddPage::loaded()
{
    if (!m_firstShown) {
        m_firstShown = true;
        m_publication->setExpanded(m_form->isPublic());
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
        self->m_form->setStoreProfile(profile);
}

QCoro::Task<> KnifeAddPage::getSuppliers()
{
    QPointer<KnifeAddPage> self(this);
    auto list = co_await SupplierService::getSuppliers(m_args->authUser);
    if (self)
        self->m_form->setSuppliers(list);
}

QCoro::Task<> KnifeAddPage::getClassifications()
{
    QPointer<KnifeAddPage> self(this);
    auto list = co_await ClassificationService::getClassification();
    if (self)
        self->m_form->setClassifications(list);
}

QCoro::Task<> KnifeAddPage::recoverData()
{
    QPointer<KnifeAddPage> self(this);
    const std::shared_ptr<const Knife> knife = m_form->editing();
    if (!knife) {
        // A copy starts from the knife's details; its photos are its own.
        m_form->load();
        co_return;
    }
    const QStringList urls = knife->photos.value_or(QStringList());
    const QList<std::optional<QByteArray>> downloads = co_await KnifePhotoStrip::downloadEach(urls);
    if (!self)
        co_return;
    self->m_form->loadPhotos(urls, downloads);
    self->m_form->load();
}

// ---------------------------------------------------------------------------
// Drawing the form

void KnifeAddPage::refreshForm()
{
    showValues();
    m_photos->refresh();
    refreshSupplierChoices();
    refreshStatusChoices();
    refreshClassificationChoices();
    m_publication->refresh();
}

void KnifeAddPage::showValues()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = m_form->text(it.key());
        if (it.value()->text() != text)
            it.value()->setText(text);
    }
    for (auto it = m_money.cbegin(); it != m_money.cend(); ++it)
        showMoney(it.key());
    showDate();
}

void KnifeAddPage::showMoney(Money field)
{
    CustomTextFormField* row = m_money.value(field);
    const QString text = MoneyInputFormatter::format(m_form->money(field), KnifeForm::moneyPrefix(field));
    if (row->text() != text)
        row->setText(text);
}

void KnifeAddPage::showDate()
{
    m_date->setText(ConvertDate::formatDateToString(m_form->date()));
}

void KnifeAddPage::refreshSupplierChoices()
{
    showSupplierChoices(m_supplierChoice->comboBox(), *m_form);
}

void KnifeAddPage::refreshStatusChoices()
{
    showStatusChoices(m_statusChoice->comboBox(), *m_form);
}

void KnifeAddPage::refreshClassificationChoices()
{
    showClassificationChoices(m_classificationChoice->comboBox(), *m_form);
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
    RecordEditorPage::resizeEvent(event);
    // Wide windows take the rows two by two; narrow ones one under the other.
    layoutRows(std::min(width(), ResponsiveView::maxContentWidth) >= wideLayoutWidth ? 2 : 1);
}

bool KnifeAddPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_date && watched == m_date->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            launch(this, onPressedData(), "KnifeAddPage::onPressedData");
            return true;
        }
    }
    return RecordEditorPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Date, and a supplier created on the spot

QCoro::Task<> KnifeAddPage::onPressedData()
{
    QPointer<KnifeAddPage> self(this);
    const std::optional<QDate> picked = co_await pickKnifeDate(this, m_form->date());
    if (!(self && self->isShown()) || !picked)
        co_return;
    self->m_form->chooseDate(*picked);
    self->showDate();
}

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
        std::shared_ptr<Supplier> created;
        if (returned && returned->supplier) {
            created = returned->supplier;
            co_await self->getSuppliers();
            if (!(self && self->isShown()))
                co_return;
        }
        self->m_form->chooseSupplierLike(created);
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
    return m_checks->validate();
}

QWidget* KnifeAddPage::firstInvalidWidget() const
{
    // In the order the form shows its rows.
    if (m_photos->hasError())
        return m_photos;
    if (m_supplierChoice->hasError())
        return m_supplierChoice;
    for (QWidget* row : m_gridRows) {
        const auto* field = qobject_cast<LabeledField*>(row);
        const auto* choice = qobject_cast<ChoiceField*>(row);
        if ((field && field->hasError()) || (choice && choice->hasError()))
            return row;
    }
    CustomTextFormField* notes = m_texts.value(Text::Notes);
    return notes->hasError() ? notes : nullptr;
}

QCoro::Task<bool> KnifeAddPage::confirmSave()
{
    if (m_form->missingPhotos().isEmpty())
        co_return true;
    // Every photo is sent again: one that is not in hand would be gone from the knife for good.
    try {
        co_return co_await confirmSheet(
            this, i18n(QStringLiteral("warning")),
            i18n(QStringLiteral("saveWithoutMissingPhotos")).arg(m_photos->missingPhotoNames()),
            i18n(QStringLiteral("saveWithoutThem")), i18n(QStringLiteral("cancel")));
    } catch (...) {
        logCaught("KnifeAddPage::confirmSave");
    }
    co_return false;
}

QCoro::Task<> KnifeAddPage::saveRecord(BusyScope& busy)
{
    QPointer<KnifeAddPage> self(this);
    auto knife = std::make_shared<Knife>(m_form->toKnife(m_args->authUser));
    m_publication->refreshLink();
    const bool isNew = !m_form->isEdit();
    // Encoding four large photos takes a moment: the overlay also keeps a second press out.
    const QStringList photos = co_await PickerImage::resizeImagesListBase64(m_form->photos());
    knife->photos = photos;
    std::optional<ResponseAPI> answer;
    if (isNew)
        answer = co_await KnifeService::post(knife);
    else
        answer = co_await KnifeService::put(knife);
    busy.release();
    if (!(self && self->isShown()))
        co_return;
    if (!answer) {
        // Refused: nothing was stored, so the input stays for another try.
        self->showSaveFailure(i18n(QStringLiteral("knifeSaveFailed")));
        co_return;
    }
    ScreenArgumentsPtr args = self->m_args;
    args->tabIndex = 1;
    args->knife.reset();
    self->navigator()->replaceAll(QStringLiteral("/home"), args);
}
