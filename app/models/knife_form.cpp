#include "models/knife_form.h"

#include "helpers/convert_date.h"
#include "helpers/public_links.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"

#include <algorithm>
#include <cmath>

namespace {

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

// The knife's record when the list lacks it: put first and selected.
template <typename Record>
std::shared_ptr<Record> selectOrInsert(QList<std::shared_ptr<Record>>& list, const std::shared_ptr<Record>& wanted)
{
    if (auto found = sameRecord(list, wanted))
        return found;
    list.prepend(wanted);
    return wanted;
}

double toCents(double value)
{
    return double(std::llround(value * 100)) / 100;
}

} // namespace

KnifeForm::KnifeForm(std::shared_ptr<const Knife> editing, std::shared_ptr<const Knife> copyOf)
    : m_editing(std::move(editing)), m_copyOf(m_editing ? nullptr : std::move(copyOf))
{
}

KnifeForm::~KnifeForm() = default;

QStringList KnifeForm::statusChoices()
{
    return {QStringLiteral("sold"), QStringLiteral("inStock"), QStringLiteral("collection")};
}

QDate KnifeForm::firstPickableDate(const QDate& today)
{
    return QDate(today.year() - 1, 1, 1);
}

QDate KnifeForm::lastPickableDate(const QDate& today)
{
    return QDate(today.year() + 1, 1, 1);
}

QString KnifeForm::moneyPrefix(Money field)
{
    return field == Money::PurchaseBRL || field == Money::SellingPrice ? QStringLiteral("R$ ") : QStringLiteral("$ ");
}

std::optional<KnifeForm::TextRule> KnifeForm::rule(Text field)
{
    switch (field) {
    case Text::Model:
        return TextRule{3, false, "insertModel"};
    case Text::Code:
        return TextRule{3, false, "insertKnifeCode"};
    case Text::Steel:
        return TextRule{3, true, "insertTypeSteel"};
    case Text::Construction:
        return TextRule{3, true, "insertTypeConstruction"};
    case Text::TotalLength:
        return TextRule{2, true, "insertTotalLength"};
    case Text::BladeLength:
        return TextRule{2, true, "insertLengthLamina"};
    case Text::BladeWidth:
        return TextRule{2, true, "insertBladeWidth"};
    case Text::SpineThickness:
        return TextRule{2, true, "insertBackThickness"};
    case Text::HandleMaterial:
        return TextRule{3, true, "insertHandleMaterial"};
    case Text::Sheath:
        return TextRule{3, true, "enterSheathType"};
    case Text::Maker:
        return TextRule{3, true, "enterCuttersName"};
    case Text::Notes:
        return TextRule{3, true, "requiredNote"};
    case Text::PublicTitle:
    case Text::PublicDescription:
    case Text::PublicSlug:
        break;
    }
    return std::nullopt;
}

std::optional<QString> KnifeForm::textCheck(Text field, const QString& value)
{
    const auto check = rule(field);
    if (!check || (check->optional && value.isEmpty()) || value.size() >= check->minLength)
        return std::nullopt;
    return QString::fromLatin1(check->messageKey);
}

std::optional<QString> KnifeForm::moneyCheck(Money field, double value)
{
    if (value >= 0)
        return std::nullopt;
    switch (field) {
    case Money::PurchaseBRL:
        return QStringLiteral("enterPurchaseAmountInReais");
    case Money::ExchangeRate:
        return QStringLiteral("enterDollarRate");
    case Money::PurchaseUSD:
        return QStringLiteral("enterThePurchaseAmountInDollars");
    case Money::SellingPrice:
        break;
    }
    return std::nullopt;
}

std::optional<QString> KnifeForm::dateCheck(const QString& shown)
{
    if (shown.isEmpty() || shown.size() >= 3)
        return std::nullopt;
    return QStringLiteral("enterPurchaseDate");
}

double KnifeForm::dollarValue(double reais, double rate)
{
    return reais > 0 && rate > 0 ? toCents(reais / rate) : 0.0;
}

void KnifeForm::setText(Text field, const QString& value)
{
    m_text[int(field)] = value;
    if (field == Text::Code)
        syncPublicSlugFromCode();
}

void KnifeForm::setMoney(Money field, double value)
{
    m_money[int(field)] = toCents(value);
    if (field == Money::PurchaseBRL || field == Money::ExchangeRate)
        m_money[int(Money::PurchaseUSD)] = dollarValue(money(Money::PurchaseBRL), money(Money::ExchangeRate));
}

void KnifeForm::chooseDate(const QDate& date)
{
    m_date = date;
    m_dateChosen = true;
}

QStringList KnifeForm::statusCodes() const
{
    QStringList codes = statusChoices();
    if (!m_extraStatus.isEmpty())
        codes << m_extraStatus;
    return codes;
}

void KnifeForm::chooseStatus(const QString& code)
{
    m_status = code;
    m_statusChosen = true;
}

void KnifeForm::setSuppliers(QList<std::shared_ptr<Supplier>> suppliers)
{
    m_suppliers = std::move(suppliers);
    m_selectedSupplier = sameRecord(m_suppliers, m_selectedSupplier);
}

void KnifeForm::chooseSupplier(int index)
{
    if (index < 0 || index >= m_suppliers.size())
        return;
    m_selectedSupplier = m_suppliers.at(index);
    m_supplierChosen = true;
}

void KnifeForm::chooseSupplierLike(const std::shared_ptr<Supplier>& wanted)
{
    m_selectedSupplier = sameRecord(m_suppliers, wanted);
    m_supplierChosen = true;
}

void KnifeForm::setClassifications(QList<std::shared_ptr<Classification>> classifications)
{
    m_classifications = std::move(classifications);
    m_selectedClassification = sameRecord(m_classifications, m_selectedClassification);
}

void KnifeForm::chooseClassification(int index)
{
    if (index < 0 || index >= m_classifications.size())
        return;
    m_selectedClassification = m_classifications.at(index);
    m_classificationChosen = true;
}

void KnifeForm::setPublic(bool on)
{
    m_isPublic = on;
    m_publicationChosen = true;
    if (text(Text::PublicTitle).isEmpty())
        m_text[int(Text::PublicTitle)] = text(Text::Model);
    if (text(Text::PublicSlug).isEmpty())
        syncPublicSlugFromCode();
}

void KnifeForm::setShowPrice(bool on)
{
    m_showPrice = on;
    m_publicationChosen = true;
}

void KnifeForm::setHighlighted(bool on)
{
    m_highlighted = on;
    m_publicationChosen = true;
}

QString KnifeForm::knifeCodeSlug() const
{
    using PublicLinks::slugify;
    const QString title = text(Text::PublicTitle);
    for (const QString& source : {text(Text::Code), m_storedPublicSlug.value_or(QString()), text(Text::PublicSlug),
                                  title.isEmpty() ? text(Text::Model) : title}) {
        const QString slug = slugify(source);
        if (!slug.isEmpty())
            return slug;
    }
    return QString();
}

void KnifeForm::syncPublicSlugFromCode()
{
    m_text[int(Text::PublicSlug)] = knifeCodeSlug();
}

std::optional<QString> KnifeForm::publicUrl(const QString& catalogBaseUrl) const
{
    const auto store = PublicLinks::storeUrl(catalogBaseUrl, m_storeProfile.get());
    if (!store || text(Text::PublicSlug).isEmpty())
        return std::nullopt;
    return *store + QStringLiteral("/faca/") + text(Text::PublicSlug);
}

QString KnifeForm::shareText(const QString& catalogBaseUrl) const
{
    return QStringLiteral("Olá, tenho interesse na faca ") + text(Text::PublicTitle) + QStringLiteral(".\nLink: ") +
           publicUrl(catalogBaseUrl).value_or(QString());
}

bool KnifeForm::addPhoto(const QByteArray& bytes)
{
    if (heldPhotoCount() >= maxPhotos)
        return false;
    m_photos.append(bytes);
    m_photosChanged = true;
    return true;
}

void KnifeForm::removePhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    m_photosChanged = true;
}

void KnifeForm::loadPhotos(const QStringList& urls, const QList<std::optional<QByteArray>>& downloads)
{
    if (m_photosChanged)
        return;
    m_photos.clear();
    m_missing.clear();
    for (int i = 0; i < urls.size(); ++i) {
        if (i < downloads.size() && downloads.at(i))
            m_photos.append(*downloads.at(i));
        else
            m_missing.append({i + 1, urls.at(i)});
    }
}

void KnifeForm::restorePhotos(const QList<MissingPhoto>& wanted, const QList<std::optional<QByteArray>>& downloads)
{
    for (int i = 0; i < wanted.size() && i < downloads.size(); ++i) {
        if (!downloads.at(i))
            continue;
        const auto it = std::find_if(m_missing.begin(), m_missing.end(),
                                     [&](const MissingPhoto& photo) { return photo.url == wanted.at(i).url; });
        if (it == m_missing.end())
            continue;
        m_missing.erase(it);
        // Back in its place on the knife: after the photos in hand that come before it.
        int before = wanted.at(i).number - 1;
        for (const MissingPhoto& still : std::as_const(m_missing))
            before -= still.number < wanted.at(i).number ? 1 : 0;
        m_photos.insert(std::clamp(before, 0, int(m_photos.size())), *downloads.at(i));
    }
}

QList<KnifeForm::PhotoSlot> KnifeForm::photoSlots() const
{
    QList<PhotoSlot> places;
    int loaded = 0;
    int missing = 0;
    for (int slot = 0; slot < heldPhotoCount(); ++slot) {
        const bool missingHere =
            missing < m_missing.size() && (m_missing.at(missing).number - 1 <= slot || loaded >= m_photos.size());
        places.append(missingHere ? PhotoSlot{true, missing++} : PhotoSlot{false, loaded++});
    }
    return places;
}

std::optional<QString> KnifeForm::photosCheck() const
{
    if (!m_photos.isEmpty())
        return std::nullopt;
    return QStringLiteral("requiredOneImage");
}

std::optional<QString> KnifeForm::supplierCheck() const
{
    if (m_selectedSupplier)
        return std::nullopt;
    return QStringLiteral("supplierSelect");
}

std::optional<QString> KnifeForm::classificationCheck() const
{
    if (m_selectedClassification)
        return std::nullopt;
    return QStringLiteral("selectAClassification");
}

void KnifeForm::fillText(Text field, const QString& value)
{
    if (text(field) != m_loadedText.at(int(field)))
        return;
    m_text[int(field)] = value;
    m_loadedText[int(field)] = value;
}

void KnifeForm::fillMoney(Money field, double value)
{
    if (money(field) != m_loadedMoney.at(int(field)))
        return;
    m_money[int(field)] = toCents(value);
    m_loadedMoney[int(field)] = money(field);
}

void KnifeForm::load()
{
    if (!m_editing && !m_copyOf)
        return;
    const Knife& knife = m_editing ? *m_editing : *m_copyOf;
    const bool copy = !m_editing;
    const auto value = [](const std::optional<QString>& text) { return text.value_or(QString()); };
    const std::pair<Text, QString> texts[] = {
        {Text::Code, value(knife.knifeCode)},
        {Text::Model, value(knife.model)},
        {Text::Steel, value(knife.steelType)},
        {Text::Construction, value(knife.constructionType)},
        {Text::TotalLength, value(knife.totalLength)},
        {Text::BladeLength, value(knife.bladeLength)},
        {Text::BladeWidth, value(knife.bladeWidth)},
        {Text::SpineThickness, value(knife.spineThickness)},
        {Text::HandleMaterial, value(knife.handleMaterial)},
        {Text::Sheath, value(knife.sheath)},
        {Text::Maker, value(knife.knifeMakerName)},
        {Text::Notes, value(knife.notes)},
        {Text::PublicTitle, !value(knife.publicTitle).isEmpty() ? value(knife.publicTitle) : value(knife.model)},
        {Text::PublicDescription, value(knife.publicDescription)},
        {Text::PublicSlug,
         PublicLinks::slugify(!value(knife.knifeCode).isEmpty() ? value(knife.knifeCode) : value(knife.publicSlug))},
    };
    for (const auto& [field, text] : texts) {
        // The next knife of a series gets its own code, and with it its own public link.
        if (!(copy && (field == Text::Code || field == Text::PublicSlug)))
            fillText(field, text);
    }

    if (!m_publicationChosen && !copy) {
        m_isPublic = knife.isPublic;
        m_showPrice = knife.showPrice;
        m_highlighted = knife.highlighted;
    }
    if (!copy)
        m_storedPublicSlug = knife.publicSlug;

    fillMoney(Money::PurchaseBRL, knife.purchaseValueBRL.value_or(0));
    fillMoney(Money::ExchangeRate, knife.usdExchangeRate.value_or(0));
    fillMoney(Money::PurchaseUSD, knife.purchaseValueUSD.value_or(0));
    fillMoney(Money::SellingPrice, knife.sellingPrice.value_or(0));

    if (!m_dateChosen)
        m_date = ConvertDate::parseDate(knife.purchaseDate);

    if (!m_statusChosen) {
        m_extraStatus.clear();
        m_status = QStringLiteral("inStock");
        const QString stored = value(knife.status);
        if (statusChoices().contains(stored)) {
            m_status = stored;
        } else if (!stored.isEmpty()) {
            // Saving must not turn, say, a reserved knife into one in stock behind the person's back.
            m_extraStatus = stored;
            m_status = stored;
        }
    }

    if (knife.supplier && !m_supplierChosen)
        m_selectedSupplier = selectOrInsert(m_suppliers, knife.supplier);
    if (knife.classification && !m_classificationChosen)
        m_selectedClassification = selectOrInsert(m_classifications, knife.classification);
}

Knife KnifeForm::toKnife(std::shared_ptr<AuthUsers> authUser)
{
    const QString title = text(Text::PublicTitle).isEmpty() ? text(Text::Model) : text(Text::PublicTitle);
    syncPublicSlugFromCode();

    Knife knife;
    knife.id = m_editing ? m_editing->id : std::nullopt;
    knife.authUser = std::move(authUser);
    knife.supplier = m_selectedSupplier;
    knife.classification = m_selectedClassification;
    // As typed, not trimmed.
    knife.model = text(Text::Model);
    knife.knifeCode = text(Text::Code);
    knife.steelType = text(Text::Steel);
    knife.constructionType = text(Text::Construction);
    knife.totalLength = text(Text::TotalLength);
    knife.bladeLength = text(Text::BladeLength);
    knife.bladeWidth = text(Text::BladeWidth);
    knife.spineThickness = text(Text::SpineThickness);
    knife.handleMaterial = text(Text::HandleMaterial);
    knife.sheath = text(Text::Sheath);
    knife.knifeMakerName = text(Text::Maker);
    knife.purchaseDate = ConvertDate::formatDate(m_date);
    knife.notes = text(Text::Notes);
    knife.purchaseValueBRL = money(Money::PurchaseBRL);
    knife.usdExchangeRate = money(Money::ExchangeRate);
    knife.purchaseValueUSD = money(Money::PurchaseUSD);
    knife.sellingPrice = money(Money::SellingPrice);
    knife.status = m_status;
    knife.isPublic = m_isPublic;
    knife.publicTitle = title;
    knife.publicDescription = text(Text::PublicDescription);
    knife.publicSlug = text(Text::PublicSlug);
    knife.showPrice = m_showPrice;
    knife.highlighted = m_highlighted;
    knife.viewsCount = 0;
    return knife;
}
