#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>

// The knife list document: an A4 table of the knives given, in Portuguese or
// English, optionally without the purchase prices.
namespace KnifeListPdf {

struct Entry
{
    QJsonObject knife; // as the client sent it
    QImage thumbnail;  // the first photo, when it is one of ours
};

QByteArray render(const QList<Entry>& entries, bool english, bool withoutPurchasePrice);

} // namespace KnifeListPdf
