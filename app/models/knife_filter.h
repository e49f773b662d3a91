#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Knife;

// What the knife list narrows to: words of a search and four choices. An
// empty choice lets every knife through.
struct KnifeFilter
{
    enum class Publication { Any, Published, NotPublished };

    QString search;
    QString status;           // a status code
    QString classificationId; // a classification's id
    QString supplierId;       // a supplier's id
    Publication publication = Publication::Any;

    bool isActive() const;
    bool operator==(const KnifeFilter&) const = default;
};

// The search text of a knife: model, code, maker, steel, handle material,
// supplier name and notes, each normalised, kept apart so that a word cannot
// match across two of them.
QString knifeSearchText(const Knife& knife);
// The normalised words of a search; a knife matches when its text holds them all.
QStringList searchWords(const QString& search);
// The choices only (status, classification, supplier, publication), not the words.
bool passesChoices(const Knife& knife, const KnifeFilter& filter);

// A supplier, classification or status offered by the list's filters.
struct KnifeChoice
{
    QString key;
    QString label;
    bool operator==(const KnifeChoice&) const = default;
};

// The suppliers the knives name, by name.
QList<KnifeChoice> supplierChoices(const QList<std::shared_ptr<Knife>>& knives);

// The figures of a set of knives: how many, what they cost and what they sell
// for, and how many per status and per classification.
struct KnifeTotals
{
    struct Count
    {
        QString key; // status code, or classification id
        QString label;
        int count = 0;
        bool operator==(const Count&) const = default;
    };

    int count = 0;
    double purchaseBRL = 0;
    double purchaseUSD = 0;
    double sellingPrice = 0;
    // The known statuses in their usual order first, then any other; a knife
    // without a status counts under an empty key. Only statuses present.
    QList<Count> byStatus;
    // By classification label; a knife without one counts under an empty key.
    QList<Count> byClassification;

    static KnifeTotals of(const QList<std::shared_ptr<Knife>>& knives);
};
