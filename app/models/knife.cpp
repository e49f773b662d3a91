#include "models/knife.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/json_extra.h"
#include "models/supplier.h"
#include "helpers/format_read.h"
#include "helpers/logging.h"
#include "helpers/picker_image.h"
#include "services/database/local_database.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncated toward zero; out-of-range counts saturate instead of overflowing.
int viewCount(const Json& object)
{
    const std::optional<double> value = json::optNumber(object, "viewsCount", "views_count");
    if (!value)
        return 0;
    const double truncated = std::trunc(*value);
    if (truncated >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(truncated);
}

// "publishedAt" must be a string; the snake-case spelling may hold anything.
std::optional<QString> publicationTime(const Json& object)
{
    if (std::optional<QString> text = json::optString(object, "publishedAt"))
        return text;
    const Json* value = json::member(object, "published_at");
    return value ? std::optional(json::textOf(*value)) : std::nullopt;
}

} // namespace

Knife Knife::fromJson(const Json& object)
{
    Knife k;
    k.id = json::optObjectId(object, "_id");
    k.authUser = json::optRecord<AuthUsers>(object, "auth_user");
    k.supplier = json::optRecord<Supplier>(object, "supplier");
    k.classification = json::optRecord<Classification>(object, "classification");
    k.model = json::optString(object, "model");
    k.knifeCode = json::optString(object, "knifeCode");
    k.steelType = json::optString(object, "steelType");
    k.constructionType = json::optString(object, "constructionType");
    k.totalLength = json::optString(object, "totalLength");
    k.bladeLength = json::optString(object, "bladeLength");
    k.bladeWidth = json::optString(object, "bladeWidth");
    k.spineThickness = json::optString(object, "spineThickness");
    k.handleMaterial = json::optString(object, "handleMaterial");
    k.sheath = json::optString(object, "sheath");
    k.knifeMakerName = json::optString(object, "knifeMakerName");
    k.purchaseDate = json::optString(object, "purchaseDate");
    k.notes = json::optString(object, "notes");
    k.purchaseValueBRL = json::optNumber(object, "purchaseValueBRL");
    k.usdExchangeRate = json::optNumber(object, "usdExchangeRate");
    k.purchaseValueUSD = json::optNumber(object, "purchaseValueUSD");
    k.status = json::optString(object, "status");
    k.sellingPrice = json::optNumber(object, "sellingPrice");
    k.photos = json::optTextList(object, "photos");
    k.isPublic = json::optBool(object, "isPublic", "is_public").value_or(false);
    k.publicTitle = json::optString(object, "publicTitle", "public_title");
    k.publicDescription = json::optString(object, "publicDescription", "public_description");
    k.publicSlug = json::optString(object, "publicSlug", "public_slug");
    k.showPrice = json::optBool(object, "showPrice", "show_price").value_or(false);
    k.highlighted = json::optBool(object, "highlighted").value_or(false);
    k.viewsCount = viewCount(object);
    k.publishedAt = publicationTime(object);
    k.created = json::optDate(object, "created");
    k.updated = json::optDate(object, "updated");
    return k;
}

Json Knife::toJson() const
{
    Json map = Json::object();
    map["id"] = json::fromOpt(id);
    map["authUser"] = authUser ? authUser->toJson() : Json(nullptr);
    map["supplier"] = supplier ? supplier->toMap() : Json(nullptr);
    map["classification"] = classification ? classification->toMap() : Json(nullptr);
    map["model"] = json::fromOpt(model);
    map["knifeCode"] = json::fromOpt(knifeCode);
    map["steelType"] = json::fromOpt(steelType);
    map["constructionType"] = json::fromOpt(constructionType);
    map["totalLength"] = json::fromOpt(totalLength);
    map["bladeLength"] = json::fromOpt(bladeLength);
    map["bladeWidth"] = json::fromOpt(bladeWidth);
    map["spineThickness"] = json::fromOpt(spineThickness);
    map["handleMaterial"] = json::fromOpt(handleMaterial);
    map["sheath"] = json::fromOpt(sheath);
    map["knifeMakerName"] = json::fromOpt(knifeMakerName);
    map["purchaseDate"] = json::fromOpt(purchaseDate);
    map["purchaseValueBRL"] = json::fromOpt(purchaseValueBRL);
    map["usdExchangeRate"] = json::fromOpt(usdExchangeRate);
    map["purchaseValueUSD"] = json::fromOpt(purchaseValueUSD);
    map["status"] = json::fromOpt(status);
    map["sellingPrice"] = json::fromOpt(sellingPrice);
    map["notes"] = json::fromOpt(notes);
    map["photos"] = json::fromOpt(photos);
    map["isPublic"] = isPublic;
    map["publicTitle"] = json::fromOpt(publicTitle);
    map["publicDescription"] = json::fromOpt(publicDescription);
    map["publicSlug"] = json::fromOpt(publicSlug);
    map["showPrice"] = showPrice;
    map["highlighted"] = highlighted;
    map["viewsCount"] = viewsCount;
    map["publishedAt"] = json::fromOpt(publishedAt);
    map["created"] = json::fromOpt(created);
    map["updated"] = json::fromOpt(updated);
    return map;
}

Json Knife::postBody() const
{
    Json body = Json::object();
    body["supplier"] = json::idOrNull(supplier);
    body["classification"] = json::idOrNull(classification);
    body["model"] = json::fromOpt(model);
    body["knifeCode"] = json::fromOpt(knifeCode);
    body["steelType"] = json::fromOpt(steelType);
    body["constructionType"] = json::fromOpt(constructionType);
    body["totalLength"] = json::fromOpt(totalLength);
    body["bladeLength"] = json::fromOpt(bladeLength);
    body["bladeWidth"] = json::fromOpt(bladeWidth);
    body["spineThickness"] = json::fromOpt(spineThickness);
    body["handleMaterial"] = json::fromOpt(handleMaterial);
    body["sheath"] = json::fromOpt(sheath);
    body["knifeMakerName"] = json::fromOpt(knifeMakerName);
    body["purchaseDate"] = json::fromOpt(purchaseDate);
    body["notes"] = json::fromOpt(notes);
    body["purchaseValueBRL"] = json::fromOpt(purchaseValueBRL);
    body["usdExchangeRate"] = json::fromOpt(usdExchangeRate);
    body["purchaseValueUSD"] = json::fromOpt(purchaseValueUSD);
    body["status"] = json::fromOpt(status);
    body["sellingPrice"] = json::fromOpt(sellingPrice);
    body["photos"] = json::fromOpt(photos);
    body["isPublic"] = isPublic;
    body["publicTitle"] = json::fromOpt(publicTitle);
    body["publicDescription"] = json::fromOpt(publicDescription);
    body["publicSlug"] = json::fromOpt(publicSlug);
    body["showPrice"] = showPrice;
    body["highlighted"] = highlighted;
    return body;
}

Json Knife::putBody() const
{
    Json body = Json::object();
    body["id"] = json::fromOpt(id);
    body.update(postBody());
    return body;
}

Json Knife::deleteBody() const
{
    Json body = Json::object();
    body["id"] = json::fromOpt(id);
    return body;
}

Json Knife::publicationBody() const
{
    Json body = Json::object();
    body["isPublic"] = isPublic;
    body["publicTitle"] = json::fromOpt(publicTitle);
    body["publicDescription"] = json::fromOpt(publicDescription);
    body["publicSlug"] = json::fromOpt(publicSlug);
    body["showPrice"] = showPrice;
    body["highlighted"] = highlighted;
    return body;
}

QString Knife::toString() const
{
    const auto field = [](const char* name, const QString& value) {
        return QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + value;
    };
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("{id: ") + json::debugText(id) + field("authUser", json::debugText(authUser)) +
           field("supplier", json::debugText(supplier)) + field("classification", json::debugText(classification)) +
           field("model", json::debugText(model)) + field("knifeCode", json::debugText(knifeCode)) +
           field("steelType", json::debugText(steelType)) +
           field("constructionType", json::debugText(constructionType)) +
           field("totalLength", json::debugText(totalLength)) + field("bladeLength", json::debugText(bladeLength)) +
           field("bladeWidth", json::debugText(bladeWidth)) + field("spineThickness", json::debugText(spineThickness)) +
           field("handleMaterial", json::debugText(handleMaterial)) + field("sheath", json::debugText(sheath)) +
           field("knifeMakerName", json::debugText(knifeMakerName)) +
           field("purchaseDate", json::debugText(purchaseDate)) + field("notes", json::debugText(notes)) +
           field("purchaseValueBRL", json::debugText(purchaseValueBRL)) +
           field("usdExchangeRate", json::debugText(usdExchangeRate)) +
           field("purchaseValueUSD", json::debugText(purchaseValueUSD)) + field("status", json::debugText(status)) +
           field("sellingPrice", json::debugText(sellingPrice)) + field("photos", json::debugText(photos)) +
           field("isPublic", flag(isPublic)) + field("publicTitle", json::debugText(publicTitle)) +
           field("publicSlug", json::debugText(publicSlug)) + field("showPrice", flag(showPrice)) +
           field("highlighted", flag(highlighted)) + field("created", json::debugText(created)) +
           field("updated", json::debugText(updated)) + QLatin1Char('}');
}

namespace {

// Hundredths in the old database; an absent value gives 0.
double fromHundredths(const std::optional<qint64>& value)
{
    return FormatRead::formatReadDouble(value ? QString::number(*value) : QStringLiteral("null"));
}

} // namespace

Knife Knife::fromKnifeOfflineFields(std::shared_ptr<AuthUsers> authUser,
                                    const QList<std::shared_ptr<Classification>>& classifications,
                                    const KnifesDataOffline& row, const QList<SuppliersDataOffline>& supplierRows,
                                    const QList<std::shared_ptr<Supplier>>& suppliers)
{
    Knife knife;
    knife.authUser = std::move(authUser);

    if (row.idFornecedor) {
        const QString wanted = QString::number(*row.idFornecedor);
        const auto supplierRow = std::find_if(supplierRows.cbegin(), supplierRows.cend(),
                                              [&](const auto& s) { return s.id && QString::number(*s.id) == wanted; });
        if (supplierRow != supplierRows.cend()) {
            const auto match = std::find_if(suppliers.cbegin(), suppliers.cend(), [&](const auto& s) {
                return s && s->firstName == supplierRow->nome && s->lastName == supplierRow->sobrenome;
            });
            if (match != suppliers.cend())
                knife.supplier = *match;
        }
    }

    if (!classifications.isEmpty()) {
        const bool valid =
            row.idClassificacao && *row.idClassificacao >= 0 && *row.idClassificacao < qint64(classifications.size());
        knife.classification = classifications.at(valid ? qsizetype(*row.idClassificacao) : 0);
    }

    knife.model = row.modelo;
    knife.publicTitle = row.modelo;
    knife.knifeCode = row.codigoFaca;
    knife.publicSlug = row.codigoFaca;
    knife.steelType = row.tipoAco;
    knife.constructionType = row.tipoConstru;
    knife.totalLength = row.comprimentoTotal;
    knife.bladeLength = row.comprimentoLamina;
    knife.bladeWidth = row.larguraLamina;
    knife.spineThickness = row.espesDorso;
    knife.handleMaterial = row.materialCabo;
    knife.sheath = row.bainha;
    knife.knifeMakerName = row.nomeCuteleiro;
    knife.purchaseDate = row.dataCompra;
    knife.notes = row.notas;
    knife.purchaseValueBRL = fromHundredths(row.valorCompraReais);
    knife.usdExchangeRate = fromHundredths(row.taxaUSD);
    knife.purchaseValueUSD = fromHundredths(row.valorCompraUSD);
    knife.status = row.situation;
    knife.sellingPrice = fromHundredths(row.sellingPrice);
    knife.isPublic = false;
    knife.showPrice = false;
    knife.highlighted = false;
    knife.viewsCount = 0;
    return knife;
}

QCoro::Task<QStringList> Knife::offlinePhotos(qint64 id)
{
    auto reading = LocalDatabase::loadKnifeImagesSafe(id);
    QList<std::optional<QByteArray>> stored = co_await std::move(reading);
    // One photo at a time, each on a worker: a restore converts thousands,
    // and a core stays free for the window and the requests.
    QStringList texts;
    for (std::optional<QByteArray>& photo : stored) {
        if (!photo)
            continue;
        std::optional<QString> text;
        try {
            // Built apart from the co_await: g++ 12 may destroy a temporary inside it twice.
            auto converting = PickerImage::resizeImagesBase64(std::move(photo));
            text = co_await std::move(converting);
        } catch (const std::exception& e) {
            qCWarning(lcApp).noquote() << "A knife photo of the backup could not be converted:" << e.what();
        }
        if (text)
            texts << *text;
        photo.reset();
    }
    co_return texts;
}

QCoro::Task<Knife> Knife::fromKnifeOffline(std::shared_ptr<AuthUsers> authUser,
                                           QList<std::shared_ptr<Classification>> classifications,
                                           KnifesDataOffline row, QList<SuppliersDataOffline> supplierRows,
                                           QList<std::shared_ptr<Supplier>> suppliers)
{
    auto converting = offlinePhotos(row.id.value_or(0));
    QStringList photos = co_await std::move(converting);
    Knife knife = fromKnifeOfflineFields(std::move(authUser), classifications, row, supplierRows, suppliers);
    knife.photos = std::move(photos);
    co_return knife;
}
