#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class AuthUsers;
class Classification;
class Knife;
class StoreProfile;
class Supplier;

// What the knife editor holds, without widgets: the knife turned into fields and
// back, the rules of the fields and the values that follow from others (the
// dollar value, the public code and link). The page binds its widgets to it.
class KnifeForm
{
public:
    enum class Text {
        Model,
        Code,
        Steel,
        Construction,
        TotalLength,
        BladeLength,
        BladeWidth,
        SpineThickness,
        HandleMaterial,
        Sheath,
        Maker,
        Notes,
        PublicTitle,
        PublicDescription,
        PublicSlug,
    };
    static constexpr int textCount = int(Text::PublicSlug) + 1;
    enum class Money { PurchaseBRL, ExchangeRate, PurchaseUSD, SellingPrice };
    static constexpr int moneyCount = int(Money::SellingPrice) + 1;

    // A text row's check: `minLength` characters as typed; an optional row also passes empty.
    struct TextRule
    {
        int minLength;
        bool optional;
        const char* messageKey;
    };

    // A saved photo that could not be downloaded.
    struct MissingPhoto
    {
        int number; // 1-based place on the knife, as the person knows it ("Foto 2")
        QString url;
    };
    // One place of the photo strip: a photo in hand (its index among the photos) or a missing one.
    struct PhotoSlot
    {
        bool missing;
        int index; // into photos() or missingPhotos()
    };

    static constexpr int maxPhotos = 4;

    // `editing` is the knife being changed, none for a new one. A new one may
    // start as a copy of `copyOf`: without its code, public slug, photos and
    // publication, so it records the next knife of a series.
    explicit KnifeForm(std::shared_ptr<const Knife> editing = nullptr, std::shared_ptr<const Knife> copyOf = nullptr);
    ~KnifeForm();

    bool isEdit() const { return m_editing != nullptr; }
    bool isCopy() const { return !m_editing && m_copyOf; }
    std::shared_ptr<const Knife> editing() const { return m_editing; }

    // The status codes offered, in this order.
    static QStringList statusChoices();
    // The earliest and latest dates the picker offers, around `today`.
    static QDate firstPickableDate(const QDate& today);
    static QDate lastPickableDate(const QDate& today);
    static QString moneyPrefix(Money field);
    static std::optional<TextRule> rule(Text field);
    // The message key of the failed check, none when the value passes.
    static std::optional<QString> textCheck(Text field, const QString& value);
    static std::optional<QString> moneyCheck(Money field, double value);
    // The purchase date as shown: empty, or at least 3 characters.
    static std::optional<QString> dateCheck(const QString& shown);
    // Value in reais / rate, rounded to cents, when both are above 0; else 0.
    static double dollarValue(double reais, double rate);

    // Fields. Changing the code recomputes the public code; the reais or the rate, the dollar value.
    QString text(Text field) const { return m_text.at(int(field)); }
    void setText(Text field, const QString& value);
    double money(Money field) const { return m_money.at(int(field)); }
    void setMoney(Money field, double value);

    std::optional<QDate> date() const { return m_date; }
    void chooseDate(const QDate& date);

    QString status() const { return m_status; }
    // The choices with a stored status outside them kept at the end, so saving does not change it.
    QStringList statusCodes() const;
    void chooseStatus(const QString& code);

    QList<std::shared_ptr<Supplier>> suppliers() const { return m_suppliers; }
    std::shared_ptr<Supplier> selectedSupplier() const { return m_selectedSupplier; }
    // A new list (a reload) keeps the chosen supplier by id.
    void setSuppliers(QList<std::shared_ptr<Supplier>> suppliers);
    void chooseSupplier(int index);
    // After a supplier was created on the spot: the entry with its id, none without it.
    void chooseSupplierLike(const std::shared_ptr<Supplier>& wanted);

    QList<std::shared_ptr<Classification>> classifications() const { return m_classifications; }
    std::shared_ptr<Classification> selectedClassification() const { return m_selectedClassification; }
    void setClassifications(QList<std::shared_ptr<Classification>> classifications);
    void chooseClassification(int index);

    bool isPublic() const { return m_isPublic; }
    bool showPrice() const { return m_showPrice; }
    bool highlighted() const { return m_highlighted; }
    // Switching publication on fills an empty title from the model and an empty public code.
    void setPublic(bool on);
    void setShowPrice(bool on);
    void setHighlighted(bool on);

    std::shared_ptr<StoreProfile> storeProfile() const { return m_storeProfile; }
    void setStoreProfile(std::shared_ptr<StoreProfile> profile) { m_storeProfile = std::move(profile); }
    std::optional<QString> storedPublicSlug() const { return m_storedPublicSlug; }

    // The first non-empty slug of: the code, the stored public slug, the public code, the title (else model).
    QString knifeCodeSlug() const;
    void syncPublicSlugFromCode();
    // The knife's page in the catalogue; none without a store slug or a public code.
    std::optional<QString> publicUrl(const QString& catalogBaseUrl) const;
    // What "Compartilhar WhatsApp" hands to the share sheet.
    QString shareText(const QString& catalogBaseUrl) const;

    // Photos, in the order shown.
    QList<QByteArray> photos() const { return m_photos; }
    QList<MissingPhoto> missingPhotos() const { return m_missing; }
    int heldPhotoCount() const { return int(m_photos.size() + m_missing.size()); }
    bool addPhoto(const QByteArray& bytes);
    void removePhoto(int index);
    // Downloads of the knife's photo URLs (nothing where one failed); ignored once photos were changed by hand.
    void loadPhotos(const QStringList& urls, const QList<std::optional<QByteArray>>& downloads);
    // Missing photos that downloaded now, each back in its place on the knife.
    void restorePhotos(const QList<MissingPhoto>& wanted, const QList<std::optional<QByteArray>>& downloads);
    // A missing photo keeps its place on the knife; the ones in hand fill the other places.
    QList<PhotoSlot> photoSlots() const;
    std::optional<QString> photosCheck() const;
    std::optional<QString> supplierCheck() const;
    std::optional<QString> classificationCheck() const;

    // Fills the form from the knife being edited. What the person changed since the last
    // load stays: a start sequence that ends (or runs again) after typing began keeps the typing.
    void load();
    // The knife to send: the fields as typed, the title (else the model), the public code
    // synchronised first. Photos are left to the caller, who encodes them.
    Knife toKnife(std::shared_ptr<AuthUsers> authUser);

private:
    void fillText(Text field, const QString& value);
    void fillMoney(Money field, double value);

    std::shared_ptr<const Knife> m_editing;
    std::array<QString, textCount> m_text;
    std::array<QString, textCount> m_loadedText; // what the last load wrote
    std::array<double, moneyCount> m_money{};
    std::array<double, moneyCount> m_loadedMoney{};
    std::optional<QDate> m_date;
    QString m_status = QStringLiteral("inStock");
    QString m_extraStatus;
    QList<std::shared_ptr<Supplier>> m_suppliers;
    std::shared_ptr<Supplier> m_selectedSupplier;
    QList<std::shared_ptr<Classification>> m_classifications;
    std::shared_ptr<Classification> m_selectedClassification;
    bool m_isPublic = false;
    bool m_showPrice = false;
    bool m_highlighted = false;
    std::shared_ptr<StoreProfile> m_storeProfile;
    std::shared_ptr<const Knife> m_copyOf;
    std::optional<QString> m_storedPublicSlug;
    QList<QByteArray> m_photos;
    QList<MissingPhoto> m_missing;
    // Choices made by hand, kept when the knife is loaded again.
    bool m_dateChosen = false;
    bool m_statusChosen = false;
    bool m_supplierChosen = false;
    bool m_classificationChosen = false;
    bool m_publicationChosen = false;
    bool m_photosChanged = false;
};
