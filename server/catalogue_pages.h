#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The public catalogue as plain HTML: one page per store, one per knife, and
// the site map that lists them. Every text from the database is escaped.
namespace CataloguePages {

// A stored picture with the smaller copies made of it so far.
struct Picture
{
    QString url;
    QSize size; // invalid when unknown
    struct Copy
    {
        QString url;
        QSize size;
    };
    QList<Copy> smaller; // narrowest first

    bool isEmpty() const { return url.isEmpty(); }
};

struct Store
{
    QString name;
    QString description;
    Picture logo;
    Picture banner;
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
    QList<Picture> photos;
    bool highlighted = false;
    QString link; // the knife page
};

// Which part of a store's knives a store page shows.
struct Listing
{
    int page = 1; // from 1
    int pages = 1;
    int total = 0;  // knives that fit the search (all published ones without one)
    QString search; // as typed
};

inline constexpr int knivesPerPage = 48;

QByteArray storePage(const Store& store, const QList<Knife>& knives, const Listing& listing = {});
QByteArray knifePage(const Store& store, const Knife& knife);
QByteArray notFoundPage();

// Whether a knife fits what was typed in a store's search box: every word
// appears in its title, description or code, whatever the case and accents.
bool fitsSearch(const Knife& knife, const QString& search);
// Text folded for that comparison: lower case, without accents.
QString searchFold(const QString& text);

struct SiteMapEntry
{
    QString link;
    QString modified; // ISO 8601, may be empty
};
QByteArray siteMap(const QList<SiteMapEntry>& entries);

} // namespace CataloguePages
