#pragma once

// A scripted backend for the store profile screen: the catalogue's base URL,
// the signed-in user's profile, slug checks against a set of taken slugs,
// create and update, logo and banner uploads, and the cities of the states.

#include "fake_documents.h"
#include "recording_server.h"

#include "models/json_support.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <optional>

class StoreBackend
{
public:
    RecordingServer server;
    std::optional<Json> profile; // what "/store-profile/me" answers; none: no store yet
    QSet<QString> takenSlugs;
    int readStatus = 200;
    int writeStatus = 200;
    int logoStatus = 200;
    int bannerStatus = 200;
    int slugStatus = 200;
    int citiesStatus = 200;
    bool holdCities = false;
    QHash<QString, QStringList> cities = {
        {QStringLiteral("SP"),
         {QStringLiteral("Campinas"), QStringLiteral("Santos"), QStringLiteral("São Paulo"),
          QStringLiteral("São Vicente")}},
        {QStringLiteral("RJ"), {QStringLiteral("Niterói"), QStringLiteral("Rio de Janeiro")}},
        {QStringLiteral("DF"), {QStringLiteral("Brasília")}},
    };

    QString catalogUrl() const { return server.baseUrl() + QStringLiteral("/catalog"); }

    StoreBackend()
    {
        server.script = [this](const RecordedRequest& r) { return answer(r); };
    }

    QList<RecordedRequest> requestsTo(const QString& prefix, const QByteArray& method = {}) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : server.requests) {
            if (r.path.startsWith(prefix) && (method.isEmpty() || r.method == method))
                found << r;
        }
        return found;
    }

    static Json body(const RecordedRequest& r) { return Json::parse(r.body.toStdString()); }

private:
    static ScriptedResponse json(const Json& value, int status = 200)
    {
        return {status, QByteArray::fromStdString(value.dump())};
    }

    ScriptedResponse envelope(int status)
    {
        if (status != 200)
            return json(Json{{"message", "refused"}}, status);
        return json(Json{{"storeProfile", profile ? *profile : Json()}});
    }

    ScriptedResponse answer(const RecordedRequest& r)
    {
        const QString path = r.path;
        if (path == QLatin1String("/public/catalog-config"))
            return json(Json{{"catalogBaseUrl", catalogUrl().toStdString()}});
        if (path == QLatin1String("/store-profile/me") && r.method == "GET")
            return envelope(readStatus);
        if (path.startsWith(QLatin1String("/store-profile/slug/"))) {
            if (slugStatus != 200)
                return json(Json{{"message", "unavailable"}}, slugStatus);
            const QString slug = path.section(QLatin1Char('/'), 3, 3);
            return json(Json{{"available", !takenSlugs.contains(slug)}, {"slug", slug.toStdString()}});
        }
        if ((path == QLatin1String("/store-profile") && r.method == "POST") ||
            (path == QLatin1String("/store-profile/me") && r.method == "PUT")) {
            if (writeStatus == 200) {
                Json stored = body(r);
                stored["id"] = "p1";
                if (profile) {
                    for (const char* kept : {"logo", "banner"}) {
                        if (profile->contains(kept))
                            stored[kept] = (*profile)[kept];
                    }
                }
                profile = stored;
            }
            return envelope(writeStatus);
        }
        for (const char* which : {"logo", "banner"}) {
            if (path == QStringLiteral("/store-profile/image/") + QLatin1String(which)) {
                const int status = QByteArray(which) == "logo" ? logoStatus : bannerStatus;
                if (status == 200 && profile)
                    (*profile)[which] =
                        (server.baseUrl() +
                         QStringLiteral("/pictures/%1-%2.png").arg(QLatin1String(which)).arg(server.requests.size()))
                            .toStdString();
                return envelope(status);
            }
        }
        if (path.startsWith(QLatin1String("/pictures/")))
            return {200, pictureBytes(path.contains(QLatin1String("logo")) ? Qt::darkRed : Qt::darkCyan, {400, 200}),
                    "image/png"};
        if (path.startsWith(QLatin1String("/api/v1/localidades/estados/"))) {
            if (holdCities)
                return ScriptedResponse{200, {}, "application/json", false, true};
            if (citiesStatus != 200)
                return {citiesStatus, "{}"};
            Json list = Json::array();
            int id = 1;
            for (const QString& name : cities.value(path.section(QLatin1Char('/'), 5, 5)))
                list.push_back(Json{{"id", id++}, {"nome", name.toStdString()}});
            return json(list);
        }
        return {404, "{}"};
    }
};
