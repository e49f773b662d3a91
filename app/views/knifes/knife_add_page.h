#pragma once

#include "router/page.h"
#include "widgets/labeled_field.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class AppBar;
class ChoiceField;
class Classification;
class CustomElevatedButton;
class CustomTextFormField;
class Form;
class Knife;
class LabeledField;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class StoreProfile;
class Supplier;
class ToggleSwitch;

// The one form that creates a knife or changes one: photos, supplier, the
// descriptive fields, purchase values with the derived dollar value, status,
// classification, the catalogue publication with the public link, and notes.
class KnifeAddPage : public Page
{
    Q_OBJECT
public:
    explicit KnifeAddPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
    ~KnifeAddPage() override;

    void retranslate() override;

    static constexpr int maxPhotos = 4;
    // From this content width on, the rows of the form go two by two.
    static constexpr int wideLayoutWidth = 760;
    // The status codes offered, in this order.
    static QStringList statusChoices();

    // What the form holds (for the screen's own checks and for tests).
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> initError() const { return m_initError; }
    bool isEditMode() const;
    QString status() const { return m_status; }
    QList<std::shared_ptr<Supplier>> suppliers() const { return m_suppliers; }
    std::shared_ptr<Supplier> selectedSupplier() const { return m_selectedSupplier; }
    QList<std::shared_ptr<Classification>> classifications() const { return m_classifications; }
    std::shared_ptr<Classification> selectedClassification() const { return m_selectedClassification; }
    QList<QByteArray> photoBytes() const { return m_photoBytes; }
    // The saved photos that could not be downloaded, by URL, in their order on the knife.
    QStringList missingPhotos() const;
    std::optional<QDate> selectedDate() const { return m_selectedDate; }
    std::shared_ptr<StoreProfile> storeProfile() const { return m_storeProfile; }
    bool isPublicationExpanded() const;

    QString knifeCodeSlug() const;
    std::optional<QString> knifePublicUrl() const;
    // What "Compartilhar WhatsApp" hands to the share sheet.
    QString shareText() const;
    // The earliest and latest dates the picker offers, around `today`.
    static QDate firstPickableDate(const QDate& today);
    static QDate lastPickableDate(const QDate& today);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void layoutRows(int columns);
    QWidget* buildPhotos();
    QWidget* buildPublication();
    CustomTextFormField* addTextRow(const char* key, const QString& objectName, FieldValidator validator,
                                    bool multiline = false);
    CustomTextFormField* addMoneyRow(const char* key, const QString& objectName, const QString& prefix,
                                     const char* messageKey, bool readOnly);

    QCoro::Task<> start();
    QCoro::Task<> runInitializationTask(QCoro::Task<> task);
    QCoro::Task<> loadCatalogSettings();
    QCoro::Task<> getSuppliers();
    QCoro::Task<> getClassifications();
    QCoro::Task<> recoverData();

    QCoro::Task<> onPressedData();
    QCoro::Task<> addPhoto();
    QCoro::Task<> reloadMissingPhotos();
    int heldPhotoCount() const { return int(m_photoBytes.size() + m_missingPhotos.size()); }
    QString missingPhotoNames() const;
    QCoro::Task<> openPhoto(int index);
    QCoro::Task<> confirmPhotoRemoval(QPointer<QWidget> photoDialog, int index);
    QCoro::Task<> addSupplier();
    QCoro::Task<> onSavePressed();
    void showSaveMessage(const QString& text);
    void scrollToFirstError();
    QCoro::Task<> saveKnife();
    QCoro::Task<> openPublicLink();
    QCoro::Task<> shareOnWhatsApp();
    void copyPublicLink();

    static QString slugify(const QString& text);
    void syncPublicSlugFromCode();
    void onPublicChanged(bool isPublic);
    void recomputeDollarValue();
    void setMoney(CustomTextFormField* field, double value);
    double moneyValue(const CustomTextFormField* field) const;
    void showDate();
    // Writes what the knife holds into a field, unless the person has changed the field since it was
    // last filled: a start sequence that ends (or runs again) after typing began keeps the typing.
    void fill(LabeledField* field, const QString& value);

    // Redraws what follows from the state.
    void redraw();
    void refreshPhotos();
    void refreshSupplierChoices();
    void refreshStatusChoices();
    void refreshClassificationChoices();
    void refreshLinkButtons();
    void setPublicationExpanded(bool expanded);
    bool validateForm();

    ScreenArgumentsPtr m_args; // never null: the given arguments, or a fresh set
    // The knife being edited, as given when the editor opened (the shared arguments change under it).
    std::shared_ptr<Knife> m_knife;

    // State of the screen
    bool m_isLoading = true;
    std::optional<QString> m_initError;
    bool m_firstShown = false;
    bool m_saving = false;
    std::optional<QDate> m_selectedDate;
    QString m_status = QStringLiteral("inStock");
    QString m_extraStatus; // a stored status outside the offered ones, kept as it was
    QList<std::shared_ptr<Supplier>> m_suppliers;
    std::shared_ptr<Supplier> m_selectedSupplier;
    QList<std::shared_ptr<Classification>> m_classifications;
    std::shared_ptr<Classification> m_selectedClassification;
    QList<QByteArray> m_photoBytes;
    struct MissingPhoto
    {
        int number; // 1-based place on the knife, as the person knows it ("Foto 2")
        QString url;
    };
    QList<MissingPhoto> m_missingPhotos;
    bool m_reloadingPhotos = false;
    // What the start sequence last wrote into each field; a field showing something else was changed by hand.
    QHash<const LabeledField*, QString> m_filled;
    // Choices made by hand, kept when the start sequence runs again.
    bool m_dateChosen = false;
    bool m_statusChosen = false;
    bool m_supplierChosen = false;
    bool m_classificationChosen = false;
    bool m_publicationChosen = false;
    bool m_photosChanged = false;
    bool m_isPublic = false;
    bool m_showPrice = false;
    bool m_highlighted = false;
    std::shared_ptr<StoreProfile> m_storeProfile;
    std::optional<QString> m_storedPublicSlug;

    // Widgets
    AppBar* m_appBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    Form* m_form = nullptr;
    QFrame* m_banner = nullptr;
    QPushButton* m_retry = nullptr;
    QToolButton* m_addPhoto = nullptr;
    QScrollArea* m_photoStrip = nullptr;
    QWidget* m_photoTiles = nullptr;
    QHBoxLayout* m_photoTilesLayout = nullptr;
    QLabel* m_photosError = nullptr;
    QFrame* m_missingNotice = nullptr;
    QLabel* m_missingText = nullptr;
    QPushButton* m_reloadPhotos = nullptr;
    ChoiceField* m_supplierChoice = nullptr;
    ChoiceField* m_statusChoice = nullptr;
    ChoiceField* m_classificationChoice = nullptr;
    CustomTextFormField* m_model = nullptr;
    CustomTextFormField* m_code = nullptr;
    CustomTextFormField* m_steel = nullptr;
    CustomTextFormField* m_construction = nullptr;
    CustomTextFormField* m_totalLength = nullptr;
    CustomTextFormField* m_bladeLength = nullptr;
    CustomTextFormField* m_bladeWidth = nullptr;
    CustomTextFormField* m_spine = nullptr;
    CustomTextFormField* m_handle = nullptr;
    CustomTextFormField* m_sheath = nullptr;
    CustomTextFormField* m_maker = nullptr;
    CustomTextFormField* m_date = nullptr;
    CustomTextFormField* m_valueBRL = nullptr;
    CustomTextFormField* m_rate = nullptr;
    CustomTextFormField* m_valueUSD = nullptr;
    CustomTextFormField* m_sellingPrice = nullptr;
    CustomTextFormField* m_notes = nullptr;
    CustomTextFormField* m_publicTitle = nullptr;
    CustomTextFormField* m_publicDescription = nullptr;
    CustomTextFormField* m_publicSlug = nullptr;
    QWidget* m_publicationContent = nullptr;
    QToolButton* m_publicationHeader = nullptr;
    QToolButton* m_publicationArrow = nullptr;
    ToggleSwitch* m_isPublicSwitch = nullptr;
    ToggleSwitch* m_showPriceSwitch = nullptr;
    ToggleSwitch* m_highlightedSwitch = nullptr;
    QWidget* m_linkButtons = nullptr;
    QWidget* m_saveBar = nullptr;
    CustomElevatedButton* m_save = nullptr;
    QLabel* m_saveMessage = nullptr;
    QHash<LabeledField*, const char*> m_labelKeys;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_gridRows;
    int m_gridColumns = 0;
};
