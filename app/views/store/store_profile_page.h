#pragma once

#include "models/store_profile_form.h"
#include "widgets/record_editor_page.h"

#include <QHash>
#include <QImage>

#include <memory>
#include <optional>

class ChoiceField;
class CustomTextFormField;
class QCompleter;
class QLabel;
class QProgressBar;
class QStringListModel;
class RoundPicture;
class ToggleSwitch;

// "Minha Loja": the public store of the catalogue. Switch it on or off, pick
// a logo and a banner, name it (which gives its slug), describe it, give its
// contacts, state and city, and copy, open or share its link. Saving finds a
// free slug, creates or updates the profile, then uploads the new pictures.
class StoreProfilePage : public RecordEditorPage
{
    Q_OBJECT
public:
    using Text = StoreProfileForm::Text;

    explicit StoreProfilePage(ScreenArgumentsPtr arguments = nullptr, QWidget* parent = nullptr);
    ~StoreProfilePage() override;

    const StoreProfileForm& form() const { return m_form; }
    CustomTextFormField* field(Text which) const { return m_fields.value(which); }
    ToggleSwitch* activeSwitch() const { return m_active; }
    ChoiceField* countryChoice() const { return m_country; }
    ChoiceField* stateChoice() const { return m_state; }
    RoundPicture* logoPicture() const { return m_logo; }
    RoundPicture* bannerPicture() const { return m_banner; }
    QWidget* linkRow() const { return m_linkRow; }
    QProgressBar* cityProgress() const { return m_cityProgress; }
    QCompleter* cityCompleter() const { return m_completer; }
    bool isCityLoading() const { return m_cityLoading; }
    // The last city lookup got no list (the city can still be typed).
    bool citiesFailed() const { return m_citiesFailed; }
    // The public link of the slug as it stands (saved or not); none without a slug.
    std::optional<QString> storeUrl() const;

    void retranslate() override;

protected:
    QCoro::Task<> loadRecord() override;
    void refreshForm() override;
    bool validateForm() override;
    QWidget* firstInvalidWidget() const override;
    QCoro::Task<> saveRecord(BusyScope& busy) override;
    void reportSaveFailure(const QString& text) override;
    void reportInvalidForm() override {}
    QString savingText() const override;

private:
    struct Picture
    {
        QString url;  // the stored address shown
        QImage image; // what it gave, null while fetching or when it failed
    };

    void buildForm();
    // The inputs checked when saving, in the order they show.
    QList<QWidget*> checkedWidgets() const;
    CustomTextFormField* addField(Text which, const QString& labelKey, const QString& hintKey, bool multiline = false,
                                  const QString& prefix = QString());
    void showForm();
    void refreshPictures();
    void refreshLink();
    void refreshCity();
    void refreshStateChoices();
    void refreshCountryChoices();
    void applyWhatsappMask();
    void showCitySuggestions();
    QCoro::Task<> loadCities(QString stateName);
    QCoro::Task<> pickPicture(bool logo);
    QCoro::Task<> fetchStoredPicture(bool logo);
    QCoro::Task<QString> availableStoreSlug(QString name);
    // One picture upload of a save; false when the save must stop there.
    QCoro::Task<bool> uploadHeldPicture(bool logo);
    void copyLink();
    QCoro::Task<> openStore();
    QCoro::Task<> shareStore();

    StoreProfileForm m_form;
    bool m_cityLoading = false;
    bool m_citiesFailed = false;
    int m_cityRequest = 0; // only the answer for the state chosen last is kept
    Picture m_storedLogo;
    Picture m_storedBanner;

    QHash<Text, CustomTextFormField*> m_fields;
    QList<QPair<CustomTextFormField*, QPair<QString, QString>>> m_fieldKeys; // label and hint keys
    ToggleSwitch* m_active = nullptr;
    RoundPicture* m_logo = nullptr;
    RoundPicture* m_banner = nullptr;
    QPushButton* m_logoButton = nullptr;
    QPushButton* m_bannerButton = nullptr;
    ChoiceField* m_country = nullptr;
    ChoiceField* m_state = nullptr;
    QWidget* m_cityBox = nullptr;
    QProgressBar* m_cityProgress = nullptr;
    QWidget* m_cityFailure = nullptr;
    QLabel* m_cityFailureText = nullptr;
    QPushButton* m_cityRetry = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_suggestions = nullptr;
    QWidget* m_linkRow = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_share = nullptr;
};
