#pragma once

// Pieces every resource of the Api shares: the usual refusals, reading a
// request body, stored name lists and pictures written before a commit.

#include "http_front.h"
#include "picture_store.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ApiParts {

inline constexpr int maxPhotos = 4;
// A client may keep a signed-in answer for itself, but asks again each time
// (with its tag, so an unchanged answer costs a 304).
inline constexpr char revalidatedAnswers[] = "private, no-cache";

// An answer already made, for a handler that does not wait.
QCoro::Task<HttpReply> ready(HttpReply reply);

HttpReply badRequest(const QString& why);
HttpReply forbidden();
HttpReply shuttingDown();
HttpReply notFound(const QString& what = QStringLiteral("Not found"));

// The body as a JSON object, or the 400 answer.
std::optional<QJsonObject> bodyObject(const QByteArray& bytes, HttpReply& refusal);
// The identifier the body names under `key`, or the 400 answer.
std::optional<QString> idMember(const QJsonObject& body, const char* key, HttpReply& refusal);

QStringList nameList(const QVariant& stored);
QString nameListText(const QStringList& names);
QString text(const QVariant& value);
bool isUrl(const QString& value);
// A knife's public code: from its code, else from its public slug (null if neither gives one).
QVariant publicCode(const QString& knifeCode, const QString& publicSlug);

// Pictures written for a change that did not make it into the database are removed again.
struct PendingPictures
{
    PictureStore& store;
    QStringList written;
    bool kept = false;
    ~PendingPictures()
    {
        if (!kept)
            store.remove(written);
    }
};

} // namespace ApiParts
