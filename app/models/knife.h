#pragma once

#include "models/json_support.h"
#include "models/offline/contact_data_offline.h"
#include "models/offline/knifes_data_offline.h"

#include <QCoroTask>
#include <QList>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AuthUsers;
class Classification;
class Supplier;

// One knife of the user's collection or stock, with its catalogue publication.
class Knife
{
public:
    std::optional<QString> id;
    std::shared_ptr<AuthUsers> authUser;
    std::shared_ptr<Supplier> supplier;
    std::shared_ptr<Classification> classification;
    std::optional<QString> model;
    std::optional<QString> knifeCode;
    std::optional<QString> steelType;
    std::optional<QString> constructionType;
    std::optional<QString> totalLength;
    std::optional<QString> bladeLength;
    std::optional<QString> bladeWidth;
    std::optional<QString> spineThickness;
    std::optional<QString> handleMaterial;
    std::optional<QString> sheath;
    std::optional<QString> knifeMakerName;
    std::optional<QString> purchaseDate;
    std::optional<QString> notes;
    std::optional<double> purchaseValueBRL;
    std::optional<double> usdExchangeRate;
    std::optional<double> purchaseValueUSD;
    std::optional<QString> status;
    std::optional<double> sellingPrice;
    std::optional<QStringList> photos;
    bool isPublic = false;
    std::optional<QString> publicTitle;
    std::optional<QString> publicDescription;
    std::optional<QString> publicSlug;
    bool showPrice = false;
    bool highlighted = false;
    int viewsCount = 0;
    std::optional<QString> publishedAt;
    std::optional<QString> created;
    std::optional<QString> updated;

    // Reads a received knife (nested records as objects, camel case with the
    // snake-case alternatives of the publication keys); throws JsonFormatError
    // on a value of the wrong JSON type.
    static Knife fromJson(const Json& object);
    // A row of the old local database as a knife of the signed-in user: its
    // photos read from the file and converted (width 900, quality 70; one
    // that does not decode is left out), its
    // supplier the server supplier of the same first and last name as the
    // row's supplier row, its classification the one at the row's position
    // in the server's list (else the first), amounts from hundredths. Without
    // a match the knife has no supplier; with an empty list, no classification.
    static QCoro::Task<Knife> fromKnifeOffline(std::shared_ptr<AuthUsers> authUser,
                                               QList<std::shared_ptr<Classification>> classifications,
                                               KnifesDataOffline row, QList<SuppliersDataOffline> supplierRows,
                                               QList<std::shared_ptr<Supplier>> suppliers);
    // The same without the photos: a restore reads each knife's photos just
    // before it sends the knife, so that only one knife's photos are held.
    static Knife fromKnifeOfflineFields(std::shared_ptr<AuthUsers> authUser,
                                        const QList<std::shared_ptr<Classification>>& classifications,
                                        const KnifesDataOffline& row, const QList<SuppliersDataOffline>& supplierRows,
                                        const QList<std::shared_ptr<Supplier>>& suppliers);
    // The photos of the old database's knife `id` as Base64 JPEG texts, in
    // column order, those that are absent or do not decode left out.
    static QCoro::Task<QStringList> offlinePhotos(qint64 id);
    // Map form: every field in order, nested records in their map forms.
    Json toJson() const;
    // The 27 data keys, supplier and classification as identifiers; no "id".
    Json postBody() const;
    // "id" first, then the 27 data keys.
    Json putBody() const;
    // {"id": id}
    Json deleteBody() const;
    // "isPublic", "publicTitle", "publicDescription", "publicSlug", "showPrice", "highlighted".
    Json publicationBody() const;
    // "{id: …, authUser: …, …, updated: …}" without publicDescription, viewsCount, publishedAt.
    QString toString() const;
};
