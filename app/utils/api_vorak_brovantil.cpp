#include "utils/api_vorak_brovantil.h"

#include "utils/deployment_settings.h"

const QString& ApiVorakBrovantil::baseUrl()
{
    static const QString url = DeploymentSettings::current().backendBaseUrl;
    return url;
}

#define VORAK_ENDPOINT(name, path)                                                                                     \
    const QString& ApiVorakBrovantil::name()                                                                           \
    {                                                                                                                  \
        static const QString url = baseUrl() + QStringLiteral(path);                                                   \
        return url;                                                                                                    \
    }

VORAK_ENDPOINT(authUser, "/auth_user/")
VORAK_ENDPOINT(users, "/users")
VORAK_ENDPOINT(knifes, "/knifes/")
VORAK_ENDPOINT(knives, "/knives/")
VORAK_ENDPOINT(classifications, "/classifications")
VORAK_ENDPOINT(clients, "/clients/")
VORAK_ENDPOINT(suppliers, "/suppliers/")
VORAK_ENDPOINT(storeProfile, "/store-profile")
VORAK_ENDPOINT(storeProfileMe, "/store-profile/me")
VORAK_ENDPOINT(publicCatalogConfig, "/public/catalog-config")
VORAK_ENDPOINT(generatePdf, "/generate-pdf")

#undef VORAK_ENDPOINT
