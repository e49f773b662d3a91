/*
 * Serves the knife routes, namely listing, creating, updating, deleting, publishing and
 * unpublishing a user's knives, plus the classification list. Writes run through readChange,
 * reference and photo checks, derived columns and writeChange, and each knife write calls
 * forgetKnifeList for the user. Listing is the hot path: getKnives tags the list with the user's
 * data version and a hash, answers 304 when the client holds that tag, and otherwise serves text
 * cached per user and tag, also in gzip form. knifeListText writes that text by hand with the keys
 * and order knifeJson gives, writing each supplier and classification JSON once per list rather
 * than building a QJsonObject per knife. Classifications are read from the store once and kept in
 * m_classifications and m_classificationsById.
 */
#include "api.h"

#include "api_parts.h"
#include "content_coding.h"
#include "json_text.h"
#include "picture_store.h"
#include "records.h"
#include "store.h"
#include "text_rules.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace ApiParts;
using Records::Kind;

namespace {

const QString kKnives = QStringLiteral("knives");
const QString kPhotos = QStringLiteral("photos");

// A reference member of a body: left out it stays, null clears it, otherwise
// `known` must accept the identifier it names (or fill the refusal).
bool readReference(const QJsonObject& body, const char* key, const char* column, bool create, QVariantMap& columns,
                   HttpReply& refusal, const std::function<bool(const QString&)>& known)
{
    const QString name = QLatin1String(key);
    // On update an absent member leaves the column as it was; on create it is read anyway, so an
    // absent reference becomes null.
    if (!body.contains(name) && !create)
        return true;
    const QJsonValue value = body.value(name);
    // Null clears the reference without calling known.
    if (value.isNull() || value.isUndefined()) {
        columns[QLatin1String(column)] = Records::nullOf(Kind::Text);
        return true;
    }
    if (!value.isString()) {
        refusal = badRequest(QStringLiteral("\"%1\" must be an identifier").arg(name));
        return false;
    }
    // known fills refusal itself, so the caller's own reply (404 for suppliers, 400 for
    // classifications) passes through unchanged.
    if (!known(value.toString()))
        return false;
    columns[QLatin1String(column)] = value.toString();
    return true;
}

} // namespace

void Api::addKnifeRoutes()
{
    // The route path says knifes while the table is knives; the coroutine takes the user and
    // request by value because it can suspend after call is gone.
    m_routes.add("GET", QStringLiteral("knifes/<user-id>"), Access::SignedIn,
                 {[this](Call call) { return getKnives(std::move(call.me), std::move(call.request)); }});
    for (const bool create : {true, false}) {
        m_routes.add(
            create ? "POST" : "PUT", QStringLiteral("knifes/<user-id>"), Access::SignedIn, {[this, create](Call call) {
                return readThenStore(call.request.body, {kPhotos}, [this, me = call.me, create](const ReadBody& read) {
                    return storeKnife(me, read, create);
                });
            }});
    }
    m_routes.add("DELETE", QStringLiteral("knifes/<user-id>"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) {
                     return deleteOwnRecord(call.me, call.request, kKnives, QStringLiteral("Knife not found"),
                                            QStringLiteral("Knife deleted"), [this, &call](const QVariantMap& old) {
                                                // Every stored photo of the deleted knife is
                                                // removed, and the cached list is dropped.
                                                m_pictures.remove(nameList(old.value(QStringLiteral("photos"))));
                                                forgetKnifeList(call.me.id);
                                            });
                 }));
    m_routes.add("PUT", QStringLiteral("knives/<>/<publish|unpublish>"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) {
                     // call.args holds the knife id, then the word publish or unpublish from the
                     // last segment.
                     return publishKnife(call.me, call.args.at(0), call.request,
                                         call.args.at(1) == QLatin1String("publish"));
                 }));
    m_routes.add("GET", QStringLiteral("classifications"), Access::SignedIn,
                 Endpoint::answer([this](const Call&) { return getClassifications(); }));
}

// Suppliers maps supplier id to its contact JSON; classifications come from m_classificationsById,
// which must be filled first through classificationsJson.
QJsonObject Api::knifeJson(const QVariantMap& row, const QJsonObject& owner,
                           const QHash<QString, QJsonObject>& suppliers) const
{
    QJsonObject knife;
    knife.insert(QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString()));
    knife.insert(QStringLiteral("auth_user"), owner);
    const QString supplierId = text(row.value(QStringLiteral("supplier_id")));
    // An id with no entry in suppliers yields an empty object rather than null; the classification
    // lookup behaves the same way.
    knife.insert(QStringLiteral("supplier"),
                 supplierId.isEmpty() ? QJsonValue() : QJsonValue(suppliers.value(supplierId)));
    const QString classificationId = text(row.value(QStringLiteral("classification_id")));
    knife.insert(QStringLiteral("classification"),
                 classificationId.isEmpty() ? QJsonValue() : m_classificationsById.value(classificationId));
    for (const Records::Field& field : Records::knifeFields())
        knife.insert(QLatin1String(field.key), Records::toJson(row.value(QLatin1String(field.column)), field.kind));
    QJsonArray photos;
    // Stored names become URLs through pictureUrl.
    for (const QString& name : nameList(row.value(QStringLiteral("photos"))))
        photos.append(pictureUrl(name));
    knife.insert(QStringLiteral("photos"), photos);
    knife.insert(QStringLiteral("viewsCount"), row.value(QStringLiteral("views_count")).toLongLong());
    // published_at goes out as plain text, not wrapped like created and updated.
    knife.insert(QStringLiteral("publishedAt"), row.value(QStringLiteral("published_at")).isNull()
                                                    ? QJsonValue()
                                                    : QJsonValue(row.value(QStringLiteral("published_at")).toString()));
    knife.insert(QStringLiteral("created"), Records::date(row.value(QStringLiteral("created"))));
    knife.insert(QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated"))));
    return knife;
}

namespace {

// Changed whenever the list's text changes in a way no data version shows.
constexpr char knifeListFormat[] = "knife-list-1";

// What a knife of the list holds, in the order QJsonObject writes its keys.
struct KnifePart
{
    // Field stands for every member listed by Records::knifeFields; each other value has its own
    // way of being written.
    enum What { Id, Owner, Supplier, Classification, Field, Photos, Views, PublishedAt, Created, Updated };
    QByteArray key; // the key as written, with its quotes and colon
    What what;
    // Only read for Field parts.
    Records::Kind kind = Records::Kind::Text;
    QString column;
    int index = -1; // of the column in the query's rows
};

// Sorted by key because QJsonObject keeps its keys sorted; e.g. "_id" comes before "auth_user"
// because '_' ranks below the lowercase letters.
QList<KnifePart> knifeParts()
{
    QList<std::pair<QString, KnifePart>> parts{
        {QStringLiteral("_id"), {{}, KnifePart::Id, {}, QStringLiteral("id")}},
        {QStringLiteral("auth_user"), {{}, KnifePart::Owner}},
        {QStringLiteral("supplier"), {{}, KnifePart::Supplier, {}, QStringLiteral("supplier_id")}},
        {QStringLiteral("classification"), {{}, KnifePart::Classification, {}, QStringLiteral("classification_id")}},
        {QStringLiteral("photos"), {{}, KnifePart::Photos, {}, QStringLiteral("photos")}},
        {QStringLiteral("viewsCount"), {{}, KnifePart::Views, {}, QStringLiteral("views_count")}},
        {QStringLiteral("publishedAt"), {{}, KnifePart::PublishedAt, {}, QStringLiteral("published_at")}},
        {QStringLiteral("created"), {{}, KnifePart::Created, {}, QStringLiteral("created")}},
        {QStringLiteral("updated"), {{}, KnifePart::Updated, {}, QStringLiteral("updated")}},
    };
    for (const Records::Field& field : Records::knifeFields())
        parts.append({QLatin1String(field.key), {{}, KnifePart::Field, field.kind, QLatin1String(field.column)}});
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<KnifePart> ordered;
    for (auto& [key, part] : parts) {
        // Only the first key lacks a leading comma, so each key is appended as it stands, e.g.
        // "_id": then ,"auth_user":.
        part.key = (ordered.isEmpty() ? "\"" : ",\"") + key.toUtf8() + "\":";
        ordered.append(part);
    }
    return ordered;
}

// Writes a timestamp as {"$date":"<text>"}, or null when the column is null or empty.
void appendDate(QByteArray& out, const QVariant& iso)
{
    if (iso.isNull() || iso.toString().isEmpty()) {
        out.append("null");
        return;
    }
    out.append("{\"$date\":");
    JsonText::appendString(out, iso.toString());
    out.append('}');
}

void appendNullable(QByteArray& out, const QVariant& value, Records::Kind kind)
{
    if (kind == Records::Kind::Flag)
        out.append(value.toInt() != 0 ? "true" : "false");
    else if (value.isNull())
        out.append("null");
    else if (kind == Records::Kind::Number)
        JsonText::appendNumber(out, value.toDouble());
    else
        JsonText::appendString(out, value.toString());
}

} // namespace

// Writes the whole {"knifes":[...]} reply in one pass over the rows; owner is the caller's user
// JSON, already compact.
QByteArray Api::knifeListText(const User& me, const QByteArray& owner)
{
    // Called so that m_classificationsById is filled; the returned list is not used here.
    classificationsJson();
    QHash<QString, QByteArray> classifications;
    for (auto it = m_classificationsById.cbegin(); it != m_classificationsById.cend(); ++it)
        classifications.insert(it.key(), JsonText::compact(it.value()));
    // Every knife carries its supplier's whole record: written once each.
    const QJsonObject ownerObject = userJson(me);
    QHash<QString, QByteArray> suppliers;
    // Only the caller's suppliers are loaded, so a supplier id outside that set is written as {}
    // below.
    for (const QVariantMap& row : m_store.select(QStringLiteral("SELECT * FROM suppliers WHERE user_id = ?"), {me.id}))
        suppliers.insert(row.value(QStringLiteral("id")).toString(), JsonText::compact(contactJson(row, ownerObject)));

    // Built once and then copied on each call, because the column indexes are filled in per query.
    static const QList<KnifePart> sorted = knifeParts();
    QList<KnifePart> parts = sorted;
    QByteArray out("{\"knifes\":[");
    // Room for the whole text at once: growing a long buffer step by step copies it again and again.
    qsizetype largestSupplier = 0;
    for (const QByteArray& supplier : std::as_const(suppliers))
        largestSupplier = qMax(largestSupplier, supplier.size());
    const auto count = m_store.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM knives WHERE user_id = ?"), {me.id});
    // Per knife, the estimate is owner plus the largest supplier plus a fixed 1536 bytes, with 16
    // for the wrapper; e.g. 10 knives, a 200-byte owner and a 300-byte supplier reserve 10 × 2036
    // + 16 = 20376 bytes.
    out.reserve(count->value(QStringLiteral("n")).toLongLong() * (owner.size() + largestSupplier + 1536) + 16);
    bool first = true;
    m_store.scan(QStringLiteral("SELECT * FROM knives WHERE user_id = ? ORDER BY created, id"), {me.id},
                 [&](const QSqlQuery& row) {
                     // Column positions come from the first row's record and serve every later
                     // row; parts without a column keep -1 and read an empty QVariant.
                     if (first) {
                         const QSqlRecord columns = row.record();
                         for (KnifePart& part : parts)
                             part.index = part.column.isEmpty() ? -1 : columns.indexOf(part.column);
                     }
                     // first also decides the commas between knives.
                     out.append(first ? "{" : ",{");
                     first = false;
                     for (const KnifePart& part : parts) {
                         out.append(part.key);
                         const QVariant value = part.index >= 0 ? row.value(part.index) : QVariant();
                         switch (part.what) {
                         case KnifePart::Id:
                             out.append("{\"$oid\":");
                             JsonText::appendString(out, value.toString());
                             out.append('}');
                             break;
                         case KnifePart::Owner:
                             out.append(owner);
                             break;
                         case KnifePart::Supplier:
                         case KnifePart::Classification: {
                             // An id missing from its map is written as {}, as knifeJson does.
                             const QString id = text(value);
                             if (id.isEmpty())
                                 out.append("null");
                             else
                                 out.append((part.what == KnifePart::Supplier ? suppliers : classifications)
                                                .value(id, QByteArrayLiteral("{}")));
                             break;
                         }
                         case KnifePart::Field:
                             appendNullable(out, value, part.kind);
                             break;
                         case KnifePart::Photos: {
                             out.append('[');
                             const QString stored = value.toString();
                             // A stored "[]" skips parsing; any other value goes through nameList.
                             if (stored != QLatin1String("[]")) {
                                 bool firstPhoto = true;
                                 for (const QString& name : nameList(value)) {
                                     if (!firstPhoto)
                                         out.append(',');
                                     firstPhoto = false;
                                     JsonText::appendString(out, pictureUrl(name));
                                 }
                             }
                             out.append(']');
                             break;
                         }
                         case KnifePart::Views:
                             JsonText::appendInteger(out, value.toLongLong());
                             break;
                         case KnifePart::PublishedAt:
                             // published_at is plain text or null, as in knifeJson.
                             appendNullable(out, value, Records::Kind::Text);
                             break;
                         case KnifePart::Created:
                         case KnifePart::Updated:
                             appendDate(out, value);
                             break;
                         }
                     }
                     out.append('}');
                 });
    out.append("]}");
    return out;
}

// Builds an ETag such as "42-" followed by 16 hex digits: the user's data version, then a hash of
// a salt and the owner JSON, so a changed owner record also gives a new tag.
QByteArray Api::knifeListTag(qint64 version, const QByteArray& owner)
{
    // The salt is computed once per Api from the list format, the public base URL and the
    // classifications, and then kept in m_knifeListSalt.
    if (m_knifeListSalt.isEmpty()) {
        QCryptographicHash salt(QCryptographicHash::Sha256);
        salt.addData(QByteArrayView(knifeListFormat));
        salt.addData(m_config.publicBaseUrl.toUtf8());
        salt.addData(QJsonDocument(classificationsJson()).toJson(QJsonDocument::Compact));
        m_knifeListSalt = salt.result();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_knifeListSalt);
    hash.addData(owner);
    // The quotes are part of the tag, as ETag values require.
    return '"' + QByteArray::number(version) + '-' + hash.result().toHex().left(16) + '"';
}

QCoro::Task<HttpReply> Api::getKnives(User me, HttpRequest request)
{
    // The version is read before the rows: a list kept under it is never older than it says.
    const qint64 version = m_store.dataVersion(me.id);
    const QByteArray owner = JsonText::compact(userJson(me));
    const QByteArray tag = knifeListTag(version, owner);
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"ETag", tag}, {"Cache-Control", QByteArray(revalidatedAnswers)}, {"Vary", "Accept-Encoding"}};
    // A matching If-None-Match gets 304 with the same headers and no body, before any list is
    // built or read.
    if (ContentCoding::tagMatches(request.header("If-None-Match"), tag))
        co_return HttpReply::content(304, {}, {}, headers);

    // The cache key joins user id and tag, so a list stored under an older version is never found
    // under a newer one.
    const QString key = me.id + QLatin1Char('/') + QString::fromLatin1(tag);
    // When m_knifeListTags holds another tag for this user, forgetKnifeList runs before the
    // lookup.
    if (m_knifeListTags.value(me.id) != tag)
        forgetKnifeList(me.id);
    std::optional<QByteArray> body = m_knifeLists.find(key);
    if (!body) {
        body = knifeListText(me, owner);
        m_knifeLists.insert(key, *body);
        // Recording the tag lets the next request with a newer tag see the change.
        m_knifeListTags.insert(me.id, tag);
    }
    HttpReply reply = HttpReply::content(200, "application/json; charset=utf-8", *body, headers);
    if (!ContentCoding::acceptsGzip(request.header("Accept-Encoding")))
        co_return reply;

    // The gzip form is cached next to the plain list under the key with /gzip appended.
    const QString gzipKey = key + QStringLiteral("/gzip");
    std::optional<QByteArray> packed = m_knifeLists.find(gzipKey);
    if (!packed) {
        // Compression runs on a worker; the QPointer shows whether this Api was destroyed while
        // the coroutine waited, in which case a 503 goes out and no member is touched.
        QPointer<Api> self(this);
        QFuture<QByteArray> packing = gzipOnWorker(*body);
        packed = co_await packing;
        if (!self)
            co_return shuttingDown();
        // Kept only while the list it packs is.
        if (m_knifeLists.contains(key))
            m_knifeLists.insert(gzipKey, *packed);
    }
    // An empty packed result leaves the uncompressed reply as it is.
    if (packed->isEmpty())
        co_return reply;
    reply.body = *packed;
    reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    co_return reply;
}

HttpReply Api::storeKnife(const User& me, const ReadBody& read, bool create)
{
    HttpReply refusal;
    auto change =
        readChange(me, read, create, kKnives, Records::knifeFields(), QStringLiteral("Knife not found"), refusal);
    if (!change)
        return refusal;
    auto& [body, old, columns] = *change;
    QString error;

    // References must name the caller's own supplier and a known classification.
    if (!readReference(body, "supplier", "supplier_id", create, columns, refusal,
                       [&](const QString& id) {
                           if (ownRecord(QStringLiteral("suppliers"), me, id))
                               return true;
                           refusal = notFound(QStringLiteral("Supplier not found"));
                           return false;
                       }) ||
        !readReference(body, "classification", "classification_id", create, columns, refusal, [&](const QString& id) {
            // Classifications are shared by all users, so any existing id is accepted, while
            // suppliers must be the caller's own.
            if (m_store.selectOne(QStringLiteral("SELECT id FROM classifications WHERE id = ?"), {id}))
                return true;
            refusal = badRequest(QStringLiteral("Unknown classification"));
            return false;
        }))
        return refusal;

    // Photos: new pictures as Base64 JPEG, or the URL of one this knife already has.
    const QStringList oldPhotos = old ? nameList(old->value(QStringLiteral("photos"))) : QStringList();
    PendingPictures pending{m_pictures, {}};
    QStringList photos = oldPhotos;
    if (body.contains(QStringLiteral("photos")) || create) {
        const QJsonValue value = body.value(QStringLiteral("photos"));
        // Sending photos replaces the whole list; null, or an absent member on create, leaves it
        // empty.
        photos.clear();
        if (!value.isNull() && !value.isUndefined()) {
            if (!value.isArray())
                return badRequest(QStringLiteral("\"photos\" must be a list"));
            const QJsonArray list = value.toArray();
            if (list.size() > maxPhotos)
                return badRequest(QStringLiteral("At most %1 photos").arg(maxPhotos));
            QList<QByteArray> decoded;
            QList<int> positions;
            for (qsizetype index = 0; index < list.size(); ++index) {
                const QJsonValue element = list.at(index);
                if (!element.isString())
                    return badRequest(QStringLiteral("\"photos\" must hold texts"));
                const QString textValue = element.toString();
                // A URL keeps an existing picture by its last path segment, which must be one of
                // the knife's current names.
                if (isUrl(textValue)) {
                    const QString name = textValue.section(QLatin1Char('/'), -1);
                    if (!oldPhotos.contains(name))
                        return badRequest(QStringLiteral("A photo URL that is not one of this knife's"));
                    photos << name;
                    continue;
                }
                // Errors name the element, e.g. photos/2 for the third entry.
                const auto jpeg = pictureOf(read, QStringLiteral("photos/%1").arg(index), textValue, error);
                if (!jpeg)
                    return badRequest(QStringLiteral("\"photos\": ") + error);
                // A new picture gets an empty slot so the list keeps the request's order; every
                // element is checked and decoded before any is saved, so a bad element leaves no
                // new files behind.
                positions << int(photos.size());
                photos << QString();
                decoded << *jpeg;
            }
            // Saved names fill their slots, e.g. [URL of a, new picture, URL of b] becomes [a,
            // saved name, b].
            for (qsizetype i = 0; i < decoded.size(); ++i) {
                const QString name = m_pictures.save(decoded.at(i));
                pending.written << name;
                photos[positions.at(i)] = name;
            }
        }
        columns[QStringLiteral("photos")] = nameListText(photos);
    }

    // What the knife will be, for the values the server derives.
    const auto finalText = [&](const char* column) {
        const QString key = QLatin1String(column);
        if (columns.contains(key))
            return text(columns.value(key));
        return old ? text(old->value(key)) : QString();
    };
    // public_code is derived again on every store, from knife_code with public_slug as the
    // fallback.
    columns[QStringLiteral("public_code")] = publicCode(finalText("knife_code"), finalText("public_slug"));
    const bool wasPublic = old && old->value(QStringLiteral("is_public")).toInt() != 0;
    const bool isPublic = columns.contains(QStringLiteral("is_public"))
                              ? columns.value(QStringLiteral("is_public")).toInt() != 0
                              : wasPublic;
    const QString now = TextRules::nowIso();
    // published_at is set when the knife becomes public, kept while it stays public, and cleared
    // whenever it is not public.
    if (isPublic && !wasPublic)
        columns[QStringLiteral("published_at")] = now;
    else if (!isPublic)
        columns[QStringLiteral("published_at")] = Records::nullOf(Kind::Text);
    // On create, flags the body left out are stored as 0.
    for (const char* flag : {"is_public", "show_price", "highlighted"}) {
        if (create && !columns.contains(QLatin1String(flag)))
            columns[QLatin1String(flag)] = 0;
    }

    // views_count starts at 0 and is left alone on update.
    if (create)
        columns[QStringLiteral("views_count")] = 0;
    const QString id = writeChange(me, kKnives, *change, now);
    pending.kept = true;
    // Old pictures are removed only after the write, and only those no longer listed.
    for (const QString& name : oldPhotos) {
        if (!photos.contains(name))
            m_pictures.remove(name);
    }
    forgetKnifeList(me.id);

    return knifeAnswer(me, id, create ? 201 : 200,
                       create ? QStringLiteral("Knife created") : QStringLiteral("Knife updated"));
}

HttpReply Api::publishKnife(const User& me, const QString& knifeId, const HttpRequest& request, bool publish)
{
    // Only the caller's own knife is found; an unknown or foreign id gets 404.
    const auto old = ownRecord(kKnives, me, knifeId);
    if (!old)
        return notFound(QStringLiteral("Knife not found"));
    QVariantMap columns;
    // Only publish reads a body, and an empty or whitespace body is skipped; unpublish ignores any
    // body.
    if (publish && !request.body.trimmed().isEmpty()) {
        HttpReply refusal;
        const auto body = bodyObject(request.body, refusal);
        if (!body)
            return refusal;
        QString error;
        if (!Records::read(*body, Records::publicationFields(), columns, error))
            return badRequest(error);
        // A new slug only shows in public_code when knife_code slugifies to nothing, since
        // publicCode prefers knife_code.
        if (columns.contains(QStringLiteral("public_slug"))) {
            columns[QStringLiteral("public_code")] = publicCode(text(old->value(QStringLiteral("knife_code"))),
                                                                text(columns.value(QStringLiteral("public_slug"))));
        }
    }
    const QString now = TextRules::nowIso();
    const bool wasPublic = old->value(QStringLiteral("is_public")).toInt() != 0;
    columns[QStringLiteral("is_public")] = publish ? 1 : 0;
    // Publishing a knife that is already public keeps its first published_at.
    if (publish && !wasPublic)
        columns[QStringLiteral("published_at")] = now;
    if (!publish)
        columns[QStringLiteral("published_at")] = Records::nullOf(Kind::Text);
    columns[QStringLiteral("updated")] = now;
    // The row update and the data version bump run in one transaction; the bump is what makes
    // getKnives issue a new tag.
    m_store.transaction([&] {
        m_store.update(kKnives, columns, QStringLiteral("id = ? AND user_id = ?"), {knifeId, me.id});
        m_store.raiseDataVersion(me.id);
    });
    forgetKnifeList(me.id);

    return knifeAnswer(me, knifeId, 200,
                       publish ? QStringLiteral("Knife published") : QStringLiteral("Knife unpublished"));
}

// Re-reads the knife after the write; its supplier is fetched by id and passed as the one-entry
// map knifeJson expects.
HttpReply Api::knifeAnswer(const User& me, const QString& knifeId, int status, const QString& message)
{
    QHash<QString, QJsonObject> suppliers;
    const auto row = ownRecord(kKnives, me, knifeId);
    const QString supplierId = text(row->value(QStringLiteral("supplier_id")));
    if (!supplierId.isEmpty()) {
        if (const auto supplier =
                m_store.selectOne(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {supplierId}))
            suppliers.insert(supplierId, contactJson(*supplier, userJson(me)));
    }
    // Fills m_classificationsById, which knifeJson reads.
    classificationsJson();
    return HttpReply::json(status, {{QStringLiteral("message"), message},
                                    {QStringLiteral("knife"), knifeJson(*row, userJson(me), suppliers)}});
}

// Loads the classifications ordered by position on first use and fills both the list and the id
// map; later calls return the cached list. While the table has no rows, each call queries again.
QJsonArray Api::classificationsJson()
{
    if (m_classifications.isEmpty()) {
        for (const QVariantMap& row :
             m_store.select(QStringLiteral("SELECT * FROM classifications ORDER BY position"))) {
            const QJsonObject classification{
                {QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString())},
                {QStringLiteral("name"), Records::toJson(row.value(QStringLiteral("name")), Kind::Text)},
                {QStringLiteral("acronym"), Records::toJson(row.value(QStringLiteral("acronym")), Kind::Text)},
                {QStringLiteral("description"), Records::toJson(row.value(QStringLiteral("description")), Kind::Text)},
                {QStringLiteral("created"), Records::date(row.value(QStringLiteral("created")))},
                {QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated")))},
            };
            m_classificationsById.insert(row.value(QStringLiteral("id")).toString(), classification);
            m_classifications.append(classification);
        }
    }
    return m_classifications;
}

HttpReply Api::getClassifications()
{
    return HttpReply::json(200, {{QStringLiteral("classifications"), classificationsJson()}});
}
