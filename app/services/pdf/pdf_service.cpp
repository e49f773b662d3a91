#include "services/pdf/pdf_service.h"

#include "helpers/http_helper.h"
#include "helpers/logging.h"
#include "models/classification.h"
#include "models/supplier.h"
#include "platform/file_opener.h"
#include "platform/paths.h"
#include "platform/platform_registry.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

#include <QCoroTimer>
#include <QDir>
#include <QSaveFile>

namespace {

Json knifeObject(const Knife& knife)
{
    Json object = Json::object();
    object["id"] = json::fromOpt(knife.id);
    object["model"] = json::fromOpt(knife.model);
    object["knifeCode"] = json::fromOpt(knife.knifeCode);
    object["steelType"] = json::fromOpt(knife.steelType);
    object["constructionType"] = json::fromOpt(knife.constructionType);
    object["totalLength"] = json::fromOpt(knife.totalLength);
    object["bladeLength"] = json::fromOpt(knife.bladeLength);
    object["bladeWidth"] = json::fromOpt(knife.bladeWidth);
    object["spineThickness"] = json::fromOpt(knife.spineThickness);
    object["handleMaterial"] = json::fromOpt(knife.handleMaterial);
    object["sheath"] = json::fromOpt(knife.sheath);
    object["knifeMakerName"] = json::fromOpt(knife.knifeMakerName);
    object["purchaseDate"] = json::fromOpt(knife.purchaseDate);
    object["notes"] = json::fromOpt(knife.notes);
    object["purchaseValueBRL"] = json::fromOpt(knife.purchaseValueBRL);
    object["usdExchangeRate"] = json::fromOpt(knife.usdExchangeRate);
    object["purchaseValueUSD"] = json::fromOpt(knife.purchaseValueUSD);
    object["status"] = json::fromOpt(knife.status);
    object["sellingPrice"] = json::fromOpt(knife.sellingPrice);
    object["photos"] = json::fromOpt(std::optional<QStringList>(knife.photos.value_or(QStringList())));
    // Always present, with null values when the knife has none.
    Json supplier = Json::object();
    supplier["firstName"] = json::fromOpt(knife.supplier ? knife.supplier->firstName : std::nullopt);
    supplier["lastName"] = json::fromOpt(knife.supplier ? knife.supplier->lastName : std::nullopt);
    supplier["photo"] = json::fromOpt(knife.supplier ? knife.supplier->photo : std::nullopt);
    object["supplier"] = std::move(supplier);
    Json classification = Json::object();
    classification["name"] = json::fromOpt(knife.classification ? knife.classification->name : std::nullopt);
    classification["acronym"] = json::fromOpt(knife.classification ? knife.classification->acronym : std::nullopt);
    classification["description"] =
        json::fromOpt(knife.classification ? knife.classification->description : std::nullopt);
    object["classification"] = std::move(classification);
    return object;
}

bool writeReplacing(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

Json PdfService::requestBody(const QList<std::shared_ptr<Knife>>& knives, const QString& locale,
                             bool withoutPurchasePrice)
{
    Json list = Json::array();
    for (const auto& knife : knives) {
        if (knife)
            list.push_back(knifeObject(*knife));
    }
    Json body = Json::object();
    body["knife_list"] = std::move(list);
    body["without_price_purchase"] = withoutPurchasePrice;
    body["locale"] = locale.toStdString();
    return body;
}

QCoro::Task<std::optional<QString>> PdfService::generatePdf(QList<std::shared_ptr<Knife>> knives, QString locale,
                                                            bool withoutPurchasePrice)
{
    try {
        SignInSession& session = SignInSession::current();
        if (!session.currentUser())
            co_return std::nullopt;
        const std::optional<QString> token = co_await session.idToken();
        if (!token)
            co_return std::nullopt;

        const HttpHelper::Headers headers{
            {QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")},
            {QStringLiteral("Authorization"), *token},
        };
        const QByteArray body = QByteArray::fromStdString(requestBody(knives, locale, withoutPurchasePrice).dump());
        // The document is bytes, not an envelope; a 200 cut short is no document either.
        const HttpHelper::RawReply reply =
            co_await HttpHelper::raw("POST", ApiVorakBrovantil::generatePdf(), body, headers, timeout);
        if (!reply.ok())
            co_return std::nullopt;
        const QString documents = facility<Paths>().documentsPath();
        if (documents.isEmpty())
            co_return std::nullopt;
        const QString path = documents + QStringLiteral("/knifes_list.pdf");
        if (!writeReplacing(path, reply.body))
            co_return std::nullopt;
        co_return path;
    } catch (...) {
        logCaught("PdfService::generatePdf");
        co_return std::nullopt;
    }
}

QCoro::Task<> PdfService::openPdf(QString path)
{
    co_await QCoro::sleepFor(openDelay);
    co_await facility<FileOpener>().open(path);
}
