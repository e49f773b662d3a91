#include "models/store_profile_form.h"

#include "helpers/filtering_text_input_formatter.h"
#include "helpers/mask_text_input_formatter.h"
#include "helpers/public_links.h"
#include "models/store_profile.h"
#include "services/ibge/state_city_process.h"

const QString StoreProfileForm::brazil = QStringLiteral("BR");
const QString StoreProfileForm::otherCountry = QStringLiteral("OTHER");
const QString StoreProfileForm::brazilianMask = QStringLiteral("(##) #####-####");
const QString StoreProfileForm::foreignMask = QStringLiteral("################");
const QString StoreProfileForm::socialCharacters = QStringLiteral("[a-zA-Z0-9._-]");
const QString StoreProfileForm::instagramDomain = QStringLiteral("instagram.com");
const QString StoreProfileForm::facebookDomain = QStringLiteral("facebook.com");

namespace {

class SocialAccountFormatter : public TextInputFormatter
{
public:
    explicit SocialAccountFormatter(QString domain)
        : m_domain(std::move(domain)), m_filter(StoreProfileForm::socialCharacters)
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override
    {
        const Change change = changeBetween(oldValue.text, newValue.text);
        if (change.inserted <= 1)
            return m_filter.formatEditUpdate(oldValue, newValue);
        // A pasted address would otherwise run its scheme and domain into the name.
        const QString before = oldValue.text.left(change.start);
        const QString pasted =
            StoreProfileForm::stripSocial(newValue.text.mid(change.start, change.inserted), m_domain);
        const QString after = oldValue.text.mid(change.start + change.removed);
        const QString kept = m_filter.filter(before + pasted);
        return {kept + m_filter.filter(after), int(kept.size())};
    }

private:
    QString m_domain;
    FilteringTextInputFormatter m_filter;
};

} // namespace

StoreProfileForm::StoreProfileForm() : m_country(brazil) {}

StoreProfileForm::~StoreProfileForm() = default;

void StoreProfileForm::fill(std::shared_ptr<const StoreProfile> profile)
{
    m_loaded = std::move(profile);
    if (!m_loaded)
        return;
    const StoreProfile& p = *m_loaded;
    const auto set = [this](Text which, const std::optional<QString>& value) {
        m_texts[std::size_t(which)] = value.value_or(QString());
    };
    set(Text::StoreName, p.storeName);
    set(Text::Slug, p.slug);
    set(Text::Description, p.description);
    set(Text::Website, p.website);
    set(Text::City, p.city);
    m_texts[std::size_t(Text::Instagram)] = stripSocial(p.instagram, instagramDomain);
    m_texts[std::size_t(Text::Facebook)] = stripSocial(p.facebook, facebookDomain);
    m_stateName = stateNameOf(p.state);
    m_active = p.isActive;
    const Whatsapp whatsapp = openWhatsapp(p.whatsapp);
    m_country = whatsapp.country;
    m_texts[std::size_t(Text::Whatsapp)] = whatsapp.text;
}

void StoreProfileForm::setText(Text which, const QString& value)
{
    m_texts[std::size_t(which)] = value;
    if (which == Text::StoreName)
        m_texts[std::size_t(Text::Slug)] = PublicLinks::slugify(value);
}

void StoreProfileForm::chooseWhatsappCountry(const QString& country)
{
    m_country = country.isEmpty() ? brazil : country;
    m_texts[std::size_t(Text::Whatsapp)].clear();
}

QString StoreProfileForm::whatsappMask() const
{
    return m_country == brazil ? brazilianMask : foreignMask;
}

void StoreProfileForm::chooseState(const QString& name)
{
    m_stateName = name;
    m_texts[std::size_t(Text::City)].clear();
    m_cities.clear();
}

std::optional<QString> StoreProfileForm::stateCode() const
{
    const auto& codes = StateCityProcess::stateAbbreviations();
    const auto it = codes.constFind(m_stateName);
    if (m_stateName.isEmpty() || it == codes.cend())
        return std::nullopt;
    return *it;
}

QStringList StoreProfileForm::citySuggestions(const QString& typed) const
{
    const QString wanted = StateCityProcess::normalizeSearch(typed);
    QStringList names;
    for (const Municipio& city : m_cities) {
        const QString name = city.nome.value_or(QString());
        if (wanted.isEmpty() || StateCityProcess::normalizeSearch(name).contains(wanted))
            names << name;
    }
    return names;
}

std::optional<QString> StoreProfileForm::validate(Check check) const
{
    switch (check) {
    case Check::StoreName:
        if (text(Text::StoreName).size() < 3)
            return QStringLiteral("storeNameRequired");
        break;
    case Check::Slug:
        if (text(Text::Slug).size() < 3)
            return QStringLiteral("storeSlugRequired");
        break;
    case Check::State:
        if (m_stateName.isEmpty())
            return QStringLiteral("storeStateRequired");
        break;
    case Check::City:
        if (text(Text::City).isEmpty())
            return QStringLiteral("storeCityRequired");
        break;
    }
    return std::nullopt;
}

bool StoreProfileForm::isValid() const
{
    for (const Check check : {Check::StoreName, Check::Slug, Check::State, Check::City}) {
        if (validate(check))
            return false;
    }
    return true;
}

StoreProfile StoreProfileForm::build() const
{
    StoreProfile profile;
    if (m_loaded) {
        profile.id = m_loaded->id;
        profile.logo = m_loaded->logo;
        profile.banner = m_loaded->banner;
    }
    profile.storeName = text(Text::StoreName);
    profile.slug = text(Text::Slug);
    profile.description = text(Text::Description);
    profile.website = text(Text::Website);
    profile.city = text(Text::City);
    profile.whatsapp = whatsappValue(m_country, text(Text::Whatsapp));
    profile.instagram = socialUrl(text(Text::Instagram), instagramDomain);
    profile.facebook = socialUrl(text(Text::Facebook), facebookDomain);
    profile.state = stateCode();
    profile.country = QStringLiteral("Brasil");
    profile.isActive = m_active;
    return profile;
}

QString StoreProfileForm::stripSocial(const std::optional<QString>& value, const QString& domain)
{
    if (!value)
        return QString();
    QString text = *value;
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    text.remove(QStringLiteral("www."));
    text.remove(domain + QLatin1Char('/'));
    text.remove(domain);
    text.remove(QLatin1Char('/'));
    return text.trimmed();
}

std::shared_ptr<const TextInputFormatter> StoreProfileForm::socialFormatter(const QString& domain)
{
    return std::make_shared<SocialAccountFormatter>(domain);
}

std::optional<QString> StoreProfileForm::socialUrl(const QString& input, const QString& domain)
{
    const QString name = stripSocial(input, domain);
    if (name.isEmpty())
        return std::nullopt;
    return domain + QLatin1Char('/') + name;
}

std::optional<QString> StoreProfileForm::whatsappValue(const QString& country, const QString& input)
{
    const QString digits = MaskTextInputFormatter::digitsOf(input);
    if (digits.isEmpty())
        return std::nullopt;
    return country == brazil ? QStringLiteral("55") + digits : digits;
}

StoreProfileForm::Whatsapp StoreProfileForm::openWhatsapp(const std::optional<QString>& stored)
{
    const QString digits = MaskTextInputFormatter::digitsOf(stored.value_or(QString()));
    if (digits.startsWith(QStringLiteral("55")) && digits.size() > 11)
        return {brazil, MaskTextInputFormatter::applyMask(brazilianMask, digits.mid(2))};
    if (digits.size() > 11)
        return {otherCountry, digits};
    return {brazil, MaskTextInputFormatter::applyMask(brazilianMask, digits)};
}

QString StoreProfileForm::stateNameOf(const std::optional<QString>& stored)
{
    const QString value = stored.value_or(QString());
    if (value.isEmpty())
        return QString();
    return StateCityProcess::stateAbbreviationsMap().value(value, value);
}

QString StoreProfileForm::slugCandidate(const QString& base, int attempt)
{
    return attempt <= 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
}

QString StoreProfileForm::timestampedSlug(const QString& base, qint64 msecsSinceEpoch)
{
    return base + QLatin1Char('-') + QString::number(msecsSinceEpoch);
}
