#pragma once

#include <QString>

// The REST server's endpoint addresses, each computed once from the backend
// base URL of the deployment (which ends without a slash).
class ApiVorakBrovantil
{
public:
    static const QString& baseUrl();
    static const QString& authUser();
    static const QString& users();
    static const QString& knifes();
    static const QString& knives();
    static const QString& classifications();
    static const QString& clients();
    static const QString& suppliers();
    static const QString& storeProfile();
    static const QString& storeProfileMe();
    static const QString& publicCatalogConfig();
    static const QString& generatePdf();
};
