#pragma once

#include "models/json_support.h"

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
