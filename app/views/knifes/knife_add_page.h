#pragma once

#include "models/knife_form.h"
#include "widgets/record_editor_page.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>

#include <memory>
#include <optional>

class ChoiceField;
class Classification;
class CustomTextFormField;
class Form;
class Knife;
class KnifePhotoStrip;
class KnifePublicationSection;
class LabeledField;
class QGridLayout;
class StoreProfile;
class Supplier;

// The one form that creates a knife or changes one: photos, supplier, the
// descriptive fields, purchase values with the derived dollar value, status,
// classification, the catalogue publication with the public link, and notes.
// The widgets show a KnifeForm and write every change into it.
class KnifeAddPage : public RecordEditorPage
{
    Q_OBJECT
public:
    explicit KnifeAddPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
    ~KnifeAddPage() override;

    void retranslate() override;

    static constexpr int maxPhotos = KnifeForm::maxPhotos;
    // From this content width on, the rows of the form go two by two.
    static constexpr int wideLayoutWidth = 760;
    static QStringList statusChoices() { return KnifeForm::statusChoices(); }

    // What the form holds (for tests).
    const KnifeForm& form() const { return *m_form; }
    bool isEditMode() const { return m_form->isEdit(); }
    QString status() const { return m_form->status(); }
    QList<std::shared_ptr<Supplier>> suppliers() const { return m_form->suppliers(); }
    std::shared_ptr<Supplier> selectedSupplier() const { return m_form->selectedSupplier(); }
    QList<std::shared_ptr<Classification>> classifications() const { return m_form->classifications(); }
    std::shared_ptr<Classification> selectedClassification() const { return m_form->selectedClassification(); }
    QList<QByteArray> photoBytes() const { return m_form->photos(); }
    // The saved photos that could not be downloaded, by URL, in their order on the knife.
    QStringList missingPhotos() const;
    std::optional<QDate> selectedDate() const { return m_form->date(); }
    std::shared_ptr<StoreProfile> storeProfile() const { return m_form->storeProfile(); }
    bool isPublicationExpanded() const;
    QString knifeCodeSlug() const { return m_form->knifeCodeSlug(); }
    std::optional<QString> knifePublicUrl() const;
    // What "Compartilhar WhatsApp" hands to the share sheet.
    QString shareText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QCoro::Task<> loadRecord() override;
    void loaded() override;
    void refreshForm() override;
    bool validateForm() override;
    QWidget* firstInvalidWidget() const override;
    QCoro::Task<bool> confirmSave() override;
    QCoro::Task<> saveRecord(BusyScope& busy) override;

private:
    void buildForm();
    void layoutRows(int columns);
    CustomTextFormField* addTextRow(KnifeForm::Text field, const char* key, const QString& objectName,
                                    bool multiline = false);
    CustomTextFormField* addMoneyRow(KnifeForm::Money field, const char* key, const QString& objectName, bool readOnly);

    QCoro::Task<> loadCatalogSettings();
    QCoro::Task<> getSuppliers();
    QCoro::Task<> getClassifications();
    QCoro::Task<> recoverData();
    QCoro::Task<> onPressedData();
    QCoro::Task<> addSupplier();

    // Draws the form's values into the fields.
    void showValues();
    void showMoney(KnifeForm::Money field);
    void showDate();
    void refreshSupplierChoices();
    void refreshStatusChoices();
    void refreshClassificationChoices();

    ScreenArgumentsPtr m_args; // never null: the given arguments, or a fresh set
    std::shared_ptr<KnifeForm> m_form;
    bool m_firstShown = false;

    Form* m_checks = nullptr;
    KnifePhotoStrip* m_photos = nullptr;
    KnifePublicationSection* m_publication = nullptr;
    ChoiceField* m_supplierChoice = nullptr;
    ChoiceField* m_statusChoice = nullptr;
    ChoiceField* m_classificationChoice = nullptr;
    QMap<KnifeForm::Text, CustomTextFormField*> m_texts;
    QMap<KnifeForm::Money, CustomTextFormField*> m_money;
    CustomTextFormField* m_date = nullptr;
    QHash<LabeledField*, const char*> m_labelKeys;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_gridRows;
    int m_gridColumns = 0;
};
