#pragma once

#include "models/contact_form.h"
#include "models/response_api.h"
#include "views/contacts/contact_list_model.h"
#include "widgets/record_editor_page.h"

#include <QByteArray>
#include <QHash>

#include <optional>

class ChoiceField;
class CustomTextFormField;
class Form;
class RoundPicture;
class SectionCaption;

// The contact editor that ClientAddPage and SupplierAddPage share: the
// picture, the fields of ContactForm with their masks and rules, the document
// type chooser, and a save that keeps the editor open until the server has
// stored the contact.
class ContactAddPage : public RecordEditorPage
{
    Q_OBJECT
public:
    // What the twins differ in, besides where they go after saving.
    struct Twin
    {
        ContactForm::Twin kind;
        QString objectName;
        QString editTitleKey;
        QString addTitleKey;
        // The chooser's two entries as shown: translation keys, or the type names themselves.
        bool documentChoicesTranslated;
        QString errorPrefix;
        // The client editor shows its form while the picture loads; the supplier editor a spinner.
        bool formWhileLoading;
    };

    ~ContactAddPage() override;

    bool isEditing() const { return m_editing; }
    const ContactForm& form() const { return *m_form; }
    CustomTextFormField* field(ContactForm::Field field) const { return m_fields.value(field); }
    ChoiceField* documentTypeChoice() const { return m_documentType; }
    RoundPicture* pictureButton() const { return m_picture; }
    std::optional<QByteArray> heldPicture() const { return m_pictureBytes; }
    // The record has a picture that could not be fetched (saving would drop it).
    bool isPictureMissing() const { return m_pictureMissing; }

    void retranslate() override;

protected:
    ContactAddPage(Twin twin, ContactPtr editing, ScreenArgumentsPtr arguments, QWidget* parent);

    // A new, empty record of the twin's kind.
    virtual ContactPtr newRecord() const = 0;
    // post (new) or put (edit): the server's answer, or nothing when it did not store it.
    virtual QCoro::Task<std::optional<ResponseAPI>> send(ContactPtr record, bool editing) = 0;
    // After the server stored the record (the overlay is down).
    virtual void leave(const ResponseAPI& answer) = 0;

    ScreenArgumentsPtr arguments() const { return m_args; }

    QCoro::Task<> loadRecord() override;
    void loaded() override;
    bool validateForm() override;
    QWidget* firstInvalidWidget() const override;
    QCoro::Task<bool> confirmSave() override;
    QCoro::Task<> saveRecord(BusyScope& busy) override;
    void reportSaveFailure(const QString& text) override;
    QString errorPrefix() const override { return m_twin.errorPrefix; }

private:
    void buildForm();
    CustomTextFormField* addField(const ContactForm::FieldLayout& layout);
    void applyDocumentLayout();
    void showForm();
    void refreshDocumentChoices();
    QCoro::Task<> pickPicture();

    Twin m_twin;
    ScreenArgumentsPtr m_args;
    ContactPtr m_editingRecord; // the record the editor opened with, if any
    bool m_editing = false;
    std::unique_ptr<ContactForm> m_form;
    std::optional<QByteArray> m_pictureBytes;
    bool m_pictureMissing = false;

    Form* m_checks = nullptr;
    RoundPicture* m_picture = nullptr;
    ChoiceField* m_documentType = nullptr;
    QHash<ContactForm::Field, CustomTextFormField*> m_fields;
    QHash<ContactForm::Field, QString> m_labelKeys;
    QList<QPair<SectionCaption*, QString>> m_captions;
};
