/*
 * Builds and runs a contact editor around a ContactForm that holds the text of every field. The
 * constructor fills the form from the record being edited, then lays out one text field per form
 * field, the picture button and the document type chooser. Each field's callbacks keep the form in
 * step with the widgets. Loading fetches only the stored picture. Saving validates through Form,
 * asks before dropping a picture that could not be fetched, builds a fresh record from the form,
 * and hands it to the subclass's send and then leave. Translatable texts keep their keys so that
 * retranslate can redo them.
 */
#include "views/contacts/contact_add_page.h"

#include "helpers/async.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/mask_text_input_formatter.h"
#include "helpers/picker_image.h"
#include "models/auth_users.h"
#include "utils/colors.h"
#include "views/contacts/round_picture.h"
#include "views/contacts/section_caption.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/confirm_sheet.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/form.h"
#include "widgets/progress_overlay.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using Field = ContactForm::Field;

constexpr char16_t addAPhoto = 0xe439;

// Text, and any value not listed, gets the plain keyboard.
KeyboardType keyboardOf(ContactForm::InputKind kind)
{
    switch (kind) {
    case ContactForm::InputKind::Digits:
        return KeyboardType::Number;
    case ContactForm::InputKind::Email:
        return KeyboardType::Email;
    case ContactForm::InputKind::Phone:
        return KeyboardType::Phone;
    case ContactForm::InputKind::MultiLine:
        return KeyboardType::Multiline;
    case ContactForm::InputKind::Text:
        break;
    }
    return KeyboardType::Text;
}

InputFormatters maskOf(const QString& mask)
{
    // No mask gives no formatter, so the field takes free text.
    if (mask.isEmpty())
        return {};
    return {std::make_shared<MaskTextInputFormatter>(mask)};
}

// Two or three fields side by side, each taking its share of the row.
QHBoxLayout* row(const QList<QPair<QWidget*, int>>& parts)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Shares are stretch factors. {1, 1} splits the row in half, and {3, 8} gives the first widget
    // 3/11 of the width.
    for (const auto& [widget, share] : parts)
        layout->addWidget(widget, share, Qt::AlignTop);
    return layout;
}

} // namespace

// m_args is never null, because saveRecord reads authUser from it. m_editing reads
// m_editingRecord, which the header declares before it, so it is set first.
ContactAddPage::ContactAddPage(Twin twin, ContactPtr editing, ScreenArgumentsPtr arguments, QWidget* parent)
    : RecordEditorPage(arguments, editing ? twin.editTitleKey : twin.addTitleKey,
                       editing ? QStringLiteral("update") : QStringLiteral("save"), parent),
      m_twin(std::move(twin)), m_args(arguments ? std::move(arguments) : std::make_shared<ScreenArguments>()),
      m_editingRecord(std::move(editing)), m_editing(m_editingRecord != nullptr),
      m_form(std::make_unique<ContactForm>())
{
    setObjectName(m_twin.objectName);
    // Created before buildForm, because addField registers every field with it.
    m_checks = new Form(this);
    // What the editor opens with is known at once; only the picture is fetched.
    if (m_editingRecord)
        m_form->fill(*m_editingRecord);
    buildForm();
    showForm();
    setFormWhileLoading(m_twin.formWhileLoading);
    redraw();
    startLoading();
}

ContactAddPage::~ContactAddPage() = default;

CustomTextFormField* ContactAddPage::addField(const ContactForm::FieldLayout& layout)
{
    CustomTextFormFieldOptions options;
    options.labelText = i18n(layout.labelKey);
    options.hintText = i18n(layout.hintKey);
    options.keyboardType = keyboardOf(layout.kind);
    options.multiline = layout.kind == ContactForm::InputKind::MultiLine;
    options.inputFormatters = maskOf(layout.mask);
    const Field field = layout.field;
    // The validator stores the value before checking it, so the rule sees the text being validated
    // even where onChanged has not run.
    options.validator = [this, field](const QString& value) {
        m_form->setText(field, value);
        return m_form->validate(field);
    };
    options.onChanged = [this, field](const QString& text) { m_form->setText(field, text); };
    auto* widget = new CustomTextFormField(std::move(options), formBody());
    widget->setObjectName(ContactForm::fieldName(field) + QStringLiteral("Field"));
    m_fields.insert(field, widget);
    // The label key is kept so that retranslate can relabel the field. applyDocumentLayout
    // replaces it for the document number.
    m_labelKeys.insert(field, layout.labelKey);
    m_checks->addField(widget);
    return widget;
}

void ContactAddPage::buildForm()
{
    QVBoxLayout* column = formLayout();
    // All fields of the twin's kind are created first, parented to the form body. The lines below
    // place them by name.
    const QList<ContactForm::FieldLayout> layouts = ContactForm::fields(m_twin.kind);
    for (const ContactForm::FieldLayout& layout : layouts)
        addField(layout);

    // 2. The picture
    m_picture = new RoundPicture(100, formBody());
    m_picture->setObjectName(QStringLiteral("pictureButton"));
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setPlaceholderIcon(addAPhoto, colors::blankColor, 80);
    // pickPicture itself drops a result that arrives after the page is gone or hidden.
    connect(m_picture, &QAbstractButton::clicked, this,
            [this] { launch(this, pickPicture(), "ContactAddPage::pickPicture"); });
    column->addWidget(m_picture, 0, Qt::AlignHCenter);

    const auto caption = [this, column](const char* key) {
        auto* widget = new SectionCaption(i18n(QString::fromLatin1(key)), formBody());
        m_captions.append({widget, QString::fromLatin1(key)});
        column->addWidget(widget);
    };
    // Null for a field that the twin's kind did not create.
    const auto at = [this](Field field) -> QWidget* { return m_fields.value(field); };

    // 3.–7. Personal data
    caption("personalData");
    column->addLayout(row({{at(Field::FirstName), 1}, {at(Field::LastName), 1}}));
    m_documentType =
        new ChoiceField(i18n(QStringLiteral("documentType")), QStringLiteral("documentTypeChoice"), formBody());
    // Switching type empties the number, because its mask and rules change, then relabels and
    // remasks the number field.
    connect(m_documentType->comboBox(), &QComboBox::activated, this, [this](int index) {
        m_form->chooseDocumentType(m_documentType->comboBox()->itemData(index).toString());
        m_fields.value(Field::DocumentNumber)->setText(QString());
        applyDocumentLayout();
    });
    column->addLayout(row({{m_documentType, 3}, {at(Field::DocumentNumber), 8}}));
    for (const Field field :
         {Field::StateRegistration, Field::Email, Field::Website, Field::Facebook, Field::Instagram})
        column->addWidget(at(field));
    column->addLayout(row({{at(Field::Phone), 1}, {at(Field::Mobile), 1}}));

    // 8.–9. Address
    caption("address");
    column->addWidget(at(Field::PostalCode));
    column->addWidget(at(Field::Street));
    column->addLayout(row({{at(Field::Number), 1}, {at(Field::Neighborhood), 2}}));
    column->addWidget(at(Field::Complement));
    column->addLayout(row({{at(Field::City), 2}, {at(Field::State), 1}}));
    column->addWidget(at(Field::Country));

    // 10. Notes
    caption("notes");
    column->addWidget(at(Field::Notes));
    column->addStretch();

    // Sets the chooser and the number field to the type the form was filled with.
    refreshDocumentChoices();
    applyDocumentLayout();
}

void ContactAddPage::refreshDocumentChoices()
{
    QComboBox* combo = m_documentType->comboBox();
    // The chooser is refilled rather than relabelled, so a language change retranslates both
    // entries. The item data stays the type name either way.
    combo->clear();
    if (m_twin.documentChoicesTranslated) {
        combo->addItem(i18n(QStringLiteral("document")), ContactForm::cpf);
        combo->addItem(i18n(QStringLiteral("legalDocument")), ContactForm::cnpj);
    } else {
        combo->addItem(ContactForm::cpf, ContactForm::cpf);
        combo->addItem(ContactForm::cnpj, ContactForm::cnpj);
    }
    // An older record's other type shows no choice (its number keeps the CNPJ rules).
    combo->setCurrentIndex(combo->findData(m_form->documentType()));
}

void ContactAddPage::applyDocumentLayout()
{
    // The layout depends on the form's current document type, so this runs after every type
    // change, fill and retranslate.
    const ContactForm::FieldLayout layout = m_form->documentLayout();
    CustomTextFormField* number = m_fields.value(Field::DocumentNumber);
    number->setLabel(i18n(layout.labelKey));
    number->setHintText(i18n(layout.hintKey));
    number->setInputFormatters(maskOf(layout.mask));
    m_labelKeys.insert(Field::DocumentNumber, layout.labelKey);
}

void ContactAddPage::showForm()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(m_form->text(it.key()));
    refreshDocumentChoices();
    applyDocumentLayout();
    // Nothing has been fetched yet at construction, so the picture starts empty.
    m_picture->setPicture(m_pictureBytes ? QImage::fromData(*m_pictureBytes) : QImage());
    m_picture->setAccessibleName(i18n(QStringLiteral("choosePicture")));
}

QCoro::Task<> ContactAddPage::loadRecord()
{
    // A new record has no stored picture to fetch.
    if (!m_editingRecord)
        co_return;
    // The page may be destroyed while the download is awaited, so every later access goes through
    // self.
    QPointer<ContactAddPage> self(this);
    const std::optional<QByteArray> bytes = co_await getImagesFromString(m_editingRecord->photo);
    // A picture picked meanwhile is the user's newer choice.
    if (!self || self->m_pictureBytes)
        co_return;
    self->m_pictureBytes = bytes;
    // Saving without it would delete the stored picture: say so, offer another try.
    self->m_pictureMissing = !bytes && !self->m_editingRecord->photo.value_or(QString()).isEmpty();
    // For example, a stored photo string that brings back no bytes sets the flag; no stored photo,
    // or an empty one, never does. The flag stays set for confirmSave after the throw.
    if (self->m_pictureMissing)
        throw std::runtime_error("the picture could not be loaded");
}

void ContactAddPage::loaded()
{
    m_picture->setPicture(m_pictureBytes ? QImage::fromData(*m_pictureBytes) : QImage());
}

QCoro::Task<> ContactAddPage::pickPicture()
{
    QPointer<ContactAddPage> self(this);
    const std::optional<QByteArray> bytes = co_await PickerImage::getImageMac();
    // A cancelled pick leaves the current picture, and a result for a hidden or gone page is
    // dropped.
    if (!(self && self->isShown()) || !bytes)
        co_return;
    self->m_pictureBytes = bytes;
    // A new picture replaces the one that failed, so confirmSave stops asking.
    self->m_pictureMissing = false;
    self->m_picture->setPicture(QImage::fromData(*bytes));
}

QCoro::Task<bool> ContactAddPage::confirmSave()
{
    // With the stored picture fetched, or none stored, the save goes ahead without a question.
    if (!m_pictureMissing)
        co_return true;
    ConfirmSheet sheet{i18n(QStringLiteral("warning")), i18n(QStringLiteral("contactPictureNotLoaded")),
                       i18n(QStringLiteral("saveWithoutPicture")), i18n(QStringLiteral("cancel")),
                       QStringLiteral("pictureMissingSheet")};
    sheet.warning = true;
    co_return co_await confirmSheet(this, sheet);
}

bool ContactAddPage::validateForm()
{
    // Runs each field's validator, which also stores that field's text in the form.
    return m_checks->validate();
}

QWidget* ContactAddPage::firstInvalidWidget() const
{
    // Walks the twin's field order, not the screen's, and returns the first field with an error,
    // or null when none has one.
    for (const ContactForm::FieldLayout& layout : ContactForm::fields(m_twin.kind)) {
        if (CustomTextFormField* field = m_fields.value(layout.field); field && field->hasError())
            return field;
    }
    return nullptr;
}

QCoro::Task<> ContactAddPage::saveRecord(BusyScope& busy)
{
    QPointer<ContactAddPage> self(this);
    // A fresh record is filled and the opened one is left as it was. Copying the id makes the put
    // target the stored contact.
    ContactPtr record = newRecord();
    if (m_editingRecord)
        record->id = m_editingRecord->id;
    record->authUser = m_args->authUser;
    m_form->writeTo(*record);
    // The held picture, whether fetched or picked, goes out resized as base64.
    record->photo = co_await PickerImage::resizeImagesBase64(m_pictureBytes);
    // Past each await the page may be gone or hidden, and then the save ends without a message.
    if (!(self && self->isShown()))
        co_return;
    const std::optional<ResponseAPI> answer = co_await self->send(record, self->m_editing);
    if (!(self && self->isShown()))
        co_return;
    // Released before the failure message or leave, which expects the overlay to be down.
    busy.release();
    if (!answer) {
        // Not stored: the input stays for another try.
        self->reportSaveFailure(i18n(QStringLiteral("contactSaveFailed")));
        co_return;
    }
    self->leave(*answer);
}

void ContactAddPage::reportSaveFailure(const QString& text)
{
    // A toast over the form, and the same words kept under the save button.
    ProgressOverlay::toast(text);
    showSaveMessage(text);
}

void ContactAddPage::retranslate()
{
    // Labels come from the stored keys, so the document number keeps the label of its current
    // type.
    RecordEditorPage::retranslate();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setLabel(i18n(m_labelKeys.value(it.key())));
    for (const ContactForm::FieldLayout& layout : ContactForm::fields(m_twin.kind)) {
        // The document number's hint comes from applyDocumentLayout below, not from the generic
        // layout.
        if (layout.field != Field::DocumentNumber)
            m_fields.value(layout.field)->setHintText(i18n(layout.hintKey));
    }
    for (const auto& [caption, key] : std::as_const(m_captions))
        caption->setText(i18n(key));
    m_documentType->setLabel(i18n(QStringLiteral("documentType")));
    // Refilling the chooser retranslates its entries and reselects the form's type.
    refreshDocumentChoices();
    applyDocumentLayout();
}
