/*
 * Holds the catalogue base URL in one function-local static, seeded from the deployment's initial
 * URL. A load replaces it with the server's configured value after normalising it. A legacy URL is
 * swapped for the deployment's current one. A missing or blank value keeps whatever URL is already
 * in force.
 */
#include "services/catalog_config_service.h"

#include "helpers/http_helper.h"
#include "utils/api_vorak_brovantil.h"
#include "utils/deployment_settings.h"

namespace {
// The static is initialised on first call, so the first read takes the deployment's initial URL.
QString& inForce()
{
    static QString url = DeploymentSettings::current().catalogBaseUrlInitial;
    return url;
}
} // namespace

QCoro::Task<std::optional<ResponseAPI>> CatalogConfigService::getPublicConfig()
{
    co_return co_await HttpHelper::get(ApiVorakBrovantil::publicCatalogConfig(), HttpHelper::Headers{});
}

QCoro::Task<QString> CatalogConfigService::loadCatalogBaseUrl()
{
    const auto envelope = co_await getPublicConfig();
    const std::optional<QString> configured = envelope ? envelope->catalogBaseUrl : std::nullopt;
    inForce() = normalizeCatalogBaseUrl(configured);
    co_return QString(inForce()); // a copy: returning the reference would move the value out
}

QString CatalogConfigService::catalogBaseUrl()
{
    return inForce();
}

void CatalogConfigService::reset()
{
    inForce() = DeploymentSettings::current().catalogBaseUrlInitial;
}

QString CatalogConfigService::normalizeCatalogBaseUrl(const std::optional<QString>& value)
{
    if (!value)
        return inForce();
    QString url = value->trimmed();
    // Example: "  base/api//  " becomes "base/api" before the legacy comparison, so a trailing
    // slash cannot hide a legacy URL.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    const auto& settings = DeploymentSettings::current();
    if (settings.catalogBaseUrlsLegacy.contains(url, Qt::CaseSensitive))
        return settings.catalogBaseUrlCurrent;
    // A value that trims to nothing falls through and keeps the current URL.
    if (!url.isEmpty())
        return url;
    return inForce();
}
