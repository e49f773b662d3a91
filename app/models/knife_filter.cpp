#include "models/knife_filter.h"

#include "helpers/localization.h"
#include "helpers/public_links.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/knife_form.h"
#include "models/knife_list_state.h"
#include "models/supplier.h"

#include <QSet>
#include <QRegularExpression>

#include <algorithm>

bool KnifeFilter::isActive() const
{
    return !searchWords(search).isEmpty() || !status.isEmpty() || !classificationId.isEmpty() ||
           !supplierId.isEmpty() || publication != Publication::Any;
}

QString knifeSearchText(const Knife& knife)
{
    // A separator the normaliser never produces.
    const QChar gap(0x1F);
    QString text;
    for (const std::optional<QString>* part :
         {&knife.model, &knife.knifeCode, &knife.knifeMakerName, &knife.steelType, &knife.handleMaterial, &knife.notes})
        text += normalizeText(*part) + gap;
    if (knife.supplier) {
        // First and last name as one piece, so that "ana souza" finds Ana Souza.
        text +=
            normalizeText(knife.supplier->firstName.value_or(QString()) + knife.supplier->lastName.value_or(QString()));
    }
    return text;
}

QStringList searchWords(const QString& search)
{
    QStringList words;
    for (const QString& word : search.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QString normalised = normalizeText(word);
        if (!normalised.isEmpty())
            words.append(normalised);
    }
    return words;
}

bool passesChoices(const Knife& knife, const KnifeFilter& filter)
{
    if (!filter.status.isEmpty() && knife.status.value_or(QString()) != filter.status)
        return false;
    if (!filter.classificationId.isEmpty() &&
        (!knife.classification || knife.classification->id.value_or(QString()) != filter.classificationId))
        return false;
    if (!filter.supplierId.isEmpty() &&
        (!knife.supplier || knife.supplier->id.value_or(QString()) != filter.supplierId))
        return false;
    if (filter.publication == KnifeFilter::Publication::Published && !knife.isPublic)
        return false;
    if (filter.publication == KnifeFilter::Publication::NotPublished && knife.isPublic)
        return false;
    return true;
}

QList<KnifeChoice> supplierChoices(const QList<std::shared_ptr<Knife>>& knives)
{
    QList<KnifeChoice> choices;
    QSet<QString> seen;
    for (const std::shared_ptr<Knife>& knife : knives) {
        if (!knife || !knife->supplier || !knife->supplier->id || seen.contains(*knife->supplier->id))
            continue;
        seen.insert(*knife->supplier->id);
        const QString name = (knife->supplier->firstName.value_or(QString()) + QLatin1Char(' ') +
                              knife->supplier->lastName.value_or(QString()))
                                 .simplified();
        choices.append(KnifeChoice{*knife->supplier->id, name});
    }
    std::sort(choices.begin(), choices.end(),
              [](const KnifeChoice& a, const KnifeChoice& b) { return a.label.localeAwareCompare(b.label) < 0; });
    return choices;
}

KnifeTotals KnifeTotals::of(const QList<std::shared_ptr<Knife>>& knives)
{
    KnifeTotals totals;
    // A handful of statuses and classifications: a look along the short list
    // beats hashing a text per knife.
    const auto add = [](QList<Count>& counts, const QString& key, const auto& label) {
        for (Count& count : counts) {
            if (count.key == key) {
                ++count.count;
                return;
            }
        }
        counts.append(Count{key, label(), 1});
    };
    static const QString none;
    for (const std::shared_ptr<Knife>& knife : knives) {
        if (!knife)
            continue;
        ++totals.count;
        totals.purchaseBRL += knife->purchaseValueBRL.value_or(0);
        totals.purchaseUSD += knife->purchaseValueUSD.value_or(0);
        totals.sellingPrice += knife->sellingPrice.value_or(0);
        const QString& status = knife->status ? *knife->status : none;
        add(totals.byStatus, status, [&] { return status.isEmpty() ? QString() : i18n(status); });
        const QString& classification =
            knife->classification && knife->classification->id ? *knife->classification->id : none;
        add(totals.byClassification, classification, [&] { return classificationText(*knife); });
    }
    // Known statuses in their usual order, then others by label; classifications by label.
    const QStringList known = KnifeForm::statusChoices();
    const auto rank = [&](const Count& c) {
        const auto at = known.indexOf(c.key);
        return at < 0 ? known.size() : at;
    };
    std::stable_sort(totals.byStatus.begin(), totals.byStatus.end(), [&](const Count& a, const Count& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.label.localeAwareCompare(b.label) < 0;
    });
    std::stable_sort(totals.byClassification.begin(), totals.byClassification.end(),
                     [](const Count& a, const Count& b) {
                         if (a.key.isEmpty() != b.key.isEmpty())
                             return b.key.isEmpty();
                         return a.label.localeAwareCompare(b.label) < 0;
                     });
    return totals;
}
