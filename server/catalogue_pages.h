#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The public catalogue as plain HTML: one page per store, one per knife.
// Every text from the database is escaped.
namespace CataloguePages {

struct Store
{
    QString name;
    QString description;
    QString logoUrl;
    QString bannerUrl;
    QString whatsapp; // digits
    QString instagram;
    QString facebook;
    QString website;
    QString city;
    QString state;
    QString link; // the store page
};

struct Knife
{
    QString title;
    QString description;
    QString model;
    QString code;
    QString steel;
    QString totalLength;
    QString bladeLength;
    QString handle;
    QString sheath;
    QString maker;
    QString status;
    std::optional<double> price; // only when the owner shows it
    QStringList photoUrls;
    bool highlighted = false;
    QString link; // the knife page
};

QByteArray storePage(const Store& store, const QList<Knife>& knives);
QByteArray knifePage(const Store& store, const Knife& knife);
QByteArray notFoundPage();

} // namespace CataloguePages
