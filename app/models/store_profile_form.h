#pragma once

#include "models/municipio.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class StoreProfile;
class TextInputFormatter;

// What the store profile screen holds, without widgets: the profile turned
// into inputs and back, the slug that follows the name, the WhatsApp and
// social account rules, the state and its cities, the checks of the inputs.
class StoreProfileForm
{
public:
    enum class Text { StoreName, Slug, Description, Whatsapp, Instagram, Facebook, Website, City };
    static constexpr int textCount = int(Text::City) + 1;
    // The inputs that are checked when saving.
    enum class Check { StoreName, Slug, State, City };

    static const QString brazil;       // "BR"
    static const QString otherCountry; // "OTHER"
    static const QString brazilianMask;
    static const QString foreignMask;
    static const QString socialCharacters; // what the social inputs let through
    static const QString instagramDomain;
    static const QString facebookDomain;
    // Candidates tried for a free slug before the time-stamped one.
    static constexpr int slugCandidates = 50;

    StoreProfileForm();
    ~StoreProfileForm();

    // The profile last read or saved; none until then (a save then creates one).
    std::shared_ptr<const StoreProfile> loaded() const { return m_loaded; }
    void setLoaded(std::shared_ptr<const StoreProfile> profile) { m_loaded = std::move(profile); }

    // Fills every input from a stored profile, and keeps it as the loaded one.
    void fill(std::shared_ptr<const StoreProfile> profile);

    QString text(Text which) const { return m_texts[std::size_t(which)]; }
    // As typed; the store name also replaces the slug with its own.
    void setText(Text which, const QString& value);

    QString whatsappCountry() const { return m_country; }
    // Another country empties the number ("BR" when `country` is empty).
    void chooseWhatsappCountry(const QString& country);
    QString whatsappMask() const;

    QString stateName() const { return m_stateName; }
    // Another state empties the city and drops the cities of the old one.
    void chooseState(const QString& name);
    // The selected state's two-letter code; none for no state or an unknown name.
    std::optional<QString> stateCode() const;

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    const QList<Municipio>& cities() const { return m_cities; }
    void setCities(QList<Municipio> cities) { m_cities = std::move(cities); }
    // Names of the loaded cities that contain the typed text (accents and case
    // ignored), in list order; all of them for an empty text.
    QStringList citySuggestions(const QString& typed) const;

    // Pictures picked since their last successful upload.
    std::optional<QByteArray> newLogo;
    std::optional<QByteArray> newBanner;

    // The translation key of the check's message, none when it passes.
    std::optional<QString> validate(Check check) const;
    bool isValid() const;

    // The profile to send: inputs as typed, pictures as stored.
    StoreProfile build() const;

    // The stored value without scheme, "www.", domain and slashes.
    static QString stripSocial(const std::optional<QString>& value, const QString& domain);
    // What a social account input lets through: the account characters, and
    // of a pasted address only its account name.
    static std::shared_ptr<const TextInputFormatter> socialFormatter(const QString& domain);
    // "instagram.com/<name>" from what was typed; none when nothing is left.
    static std::optional<QString> socialUrl(const QString& input, const QString& domain);
    // "55" and the digits for Brazil, the digits alone otherwise; none without digits.
    static std::optional<QString> whatsappValue(const QString& country, const QString& input);
    struct Whatsapp
    {
        QString country;
        QString text; // as the input shows it
    };
    static Whatsapp openWhatsapp(const std::optional<QString>& stored);
    // The state's name for a stored code; any other text as it is.
    static QString stateNameOf(const std::optional<QString>& stored);
    // The candidate of the given try: the base slug, then "-2" … "-50".
    static QString slugCandidate(const QString& base, int attempt);
    // When no candidate was accepted: the base slug and the time in milliseconds.
    static QString timestampedSlug(const QString& base, qint64 msecsSinceEpoch);

private:
    std::shared_ptr<const StoreProfile> m_loaded;
    std::array<QString, textCount> m_texts;
    QString m_country;
    QString m_stateName;
    bool m_active = false;
    QList<Municipio> m_cities;
};
