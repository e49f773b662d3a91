#pragma once

#include "models/response_api.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The public catalogue's base URL, as the server configures it. One value
// per process: the built-in initial URL until a load replaces it.
class CatalogConfigService
{
public:
    // Sent without identity: the configuration is public.
    static QCoro::Task<std::optional<ResponseAPI>> getPublicConfig();
    // Loads, normalises and keeps the base URL; answers the one now in force.
    static QCoro::Task<QString> loadCatalogBaseUrl();
    static QString catalogBaseUrl();

    // Back to the built-in initial URL (a new start).
    static void reset();

private:
    static QString normalizeCatalogBaseUrl(const std::optional<QString>& value);
};
