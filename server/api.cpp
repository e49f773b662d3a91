/*
 * Routes each HTTP request by path, checks identity, owner, method and per-address limits, runs
 * the matched endpoint, then tags signed-in reads and gzips compressible bodies. handle wraps
 * route with the answer to database failures and the encoding step. Body reading with picture
 * decoding, and large gzips, run on a private thread pool; handle, route, encoded and
 * readThenStore check a QPointer to the Api after waiting. The shared record helpers touch only
 * rows whose user_id is the caller's, raising that user's data version in the same transaction.
 */
#include "api.h"

#include "api_parts.h"
#include "content_coding.h"
#include "picture_store.h"
#include "store.h"
#include "text_rules.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

using namespace ApiParts;

namespace {

// Knife lists kept ready for their owners: a 2,000-knife answer is about 3 MB.
constexpr qint64 knifeListBudget = 64ll * 1024 * 1024;

} // namespace

Api::Api(ServerConfig config, Store& store, PictureStore& pictures, TokenVerifier& verifier, SignInAdmin& admin,
         QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_store(store), m_pictures(pictures), m_verifier(verifier),
      m_admin(admin), m_knifeLists(knifeListBudget)
{
    // The event loop only routes and answers; heavy work waits here for a core.
    m_workers.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    m_pictures.makeVariantsOn(&m_workers);
    // The catalogue base URL's path becomes segments with empty ones dropped: a path of
    // /shop/catalog/ gives shop and catalog.
    const QUrl catalogue(m_config.catalogBaseUrl);
    for (const QString& part : catalogue.path().split(QLatin1Char('/'), Qt::SkipEmptyParts))
        m_cataloguePrefix << part;
    // Each resource adds its rows; they are tried in this order, so the
    // public paths are decided before anything asks for an identity.
    addPublicRoutes();
    addUserRoutes();
    addKnifeRoutes();
    addContactRoutes();
    addStoreRoutes();
    addPdfRoutes();
}

Api::~Api()
{
    // Copies not started yet are made at the next start instead.
    m_pictures.makeVariantsOn(nullptr);
    // clear() drops only tasks not yet started; the pool's own destructor, run after this body,
    // waits for those already running.
    m_workers.clear();
}

int Api::sweepPictures()
{
    // Every name some row still holds: knife photo lists, then the photo, logo and banner columns,
    // NULLs filtered in SQL.
    QSet<QString> referenced;
    for (const QVariantMap& row : m_store.select(QStringLiteral("SELECT photos FROM knives"))) {
        for (const QString& name : nameList(row.value(QStringLiteral("photos"))))
            referenced.insert(name);
    }
    for (const char* sql : {"SELECT photo AS name FROM clients WHERE photo IS NOT NULL",
                            "SELECT photo AS name FROM suppliers WHERE photo IS NOT NULL",
                            "SELECT logo AS name FROM store_profiles WHERE logo IS NOT NULL",
                            "SELECT banner AS name FROM store_profiles WHERE banner IS NOT NULL"}) {
        for (const QVariantMap& row : m_store.select(QString::fromLatin1(sql)))
            referenced.insert(row.value(QStringLiteral("name")).toString());
    }
    // The store deletes names outside the set and queues copies the kept ones lack; the answer is
    // its removed count.
    const int removed = m_pictures.sweep(referenced);
    m_pictures.makeMissingVariants(referenced.values());
    return removed;
}

QCoro::Task<HttpReply> Api::handle(HttpRequest request)
{
    const bool gzipAccepted = ContentCoding::acceptsGzip(request.header("Accept-Encoding"));
    QPointer<Api> self(this);
    HttpReply reply;
    try {
        reply = co_await route(std::move(request));
    } catch (const StoreError& e) {
        qWarning("Database failure: %s", e.what());
        reply = HttpReply::message(500, QStringLiteral("Database failure"));
    }
    // If the Api was destroyed while route waited, the reply goes out as it is, without touching
    // members.
    if (!self)
        co_return reply;
    co_return co_await self->encoded(std::move(reply), gzipAccepted);
}

HttpReply Api::tagged(HttpReply reply, const QByteArray& ifNoneMatch)
{
    // An ETag the endpoint set itself is kept, with no Cache-Control added and no 304 check.
    if (reply.hasHeader("ETag"))
        return reply;
    // The first 32 hex digits of the body's SHA-256 in quotes, so equal bodies get equal tags.
    const QByteArray tag =
        '"' + QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256).toHex().left(32) + '"';
    reply.headers.append({QByteArray("ETag"), tag});
    reply.headers.append({"Cache-Control", QByteArray(revalidatedAnswers)});
    // A matching If-None-Match turns the reply into 304 with an empty body, keeping both headers.
    if (ContentCoding::tagMatches(ifNoneMatch, tag)) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

QCoro::Task<HttpReply> Api::encoded(HttpReply reply, bool gzipAccepted)
{
    if (!ContentCoding::compressible(reply.contentType))
        co_return reply;
    if (reply.hasHeader("Content-Encoding"))
        co_return reply;
    // Vary goes on every compressible answer, also plain ones, so a cache keeps both forms apart.
    if (!reply.hasHeader("Vary"))
        reply.headers.append({QByteArray("Vary"), QByteArray("Accept-Encoding")});
    // A 304 has no body, and bodies under ContentCoding::minimumBytes stay plain.
    if (!gzipAccepted || reply.status == 304 || reply.body.size() < ContentCoding::minimumBytes)
        co_return reply;
    QByteArray packed;
    // Small bodies take microseconds; long ones would hold up the event loop.
    if (reply.body.size() < 64 * 1024) {
        packed = ContentCoding::gzip(reply.body);
    } else {
        QPointer<Api> self(this);
        QFuture<QByteArray> packing = gzipOnWorker(reply.body);
        packed = co_await packing;
        // The Api may be gone once the worker finished; then the shutting-down answer replaces the
        // reply.
        if (!self)
            co_return shuttingDown();
    }
    if (packed.isEmpty())
        co_return reply;
    reply.body = packed;
    reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    co_return reply;
}

QFuture<QByteArray> Api::gzipOnWorker(const QByteArray& body)
{
    return QtConcurrent::run(&m_workers, ContentCoding::gzip, body);
}

void Api::forgetKnifeList(const QString& userId)
{
    // take() removes the user's tag and answers an empty array when none is kept; then nothing is
    // removed.
    const QByteArray tag = m_knifeListTags.take(userId);
    if (tag.isEmpty())
        return;
    // Keys are user id, slash, tag, plus /gzip for the packed copy: user u1 with tag T has u1/T
    // and u1/T/gzip.
    const QString key = userId + QLatin1Char('/') + QString::fromLatin1(tag);
    m_knifeLists.remove(key);
    m_knifeLists.remove(key + QStringLiteral("/gzip"));
}

QCoro::Task<HttpReply> Api::route(HttpRequest request)
{
    // A path nobody serves is 404 before any identity check; behind sign-in
    // the identity comes before the method and the owner of the path.
    const std::optional<Access> access = m_routes.access(request.segments);
    if (!access)
        co_return notFound();
    Call call;
    if (*access == Access::SignedIn) {
        QPointer<Api> self(this);
        std::optional<User> me = co_await caller(request);
        if (!self)
            co_return shuttingDown();
        if (!me)
            co_return HttpReply::message(401, QStringLiteral("A valid identity token is required"));
        call.me = std::move(*me);
    }
    // match() tells a path served only under other methods (405) from one not served at all.
    RouteTable<Endpoint>::Match match = m_routes.match(request.method, request.segments);
    if (!match.row) {
        if (match.status == 405)
            co_return HttpReply::message(405, QStringLiteral("Method not allowed"));
        co_return notFound();
    }
    const RoutePattern::Captures& captures = match.captures;
    // Captured user ids are compared with the caller found above; on a public route call.me is
    // empty, so any non-empty capture is 403.
    if ((captures.userId && *captures.userId != call.me.id) || (captures.uid && *captures.uid != call.me.uid))
        co_return forbidden();
    const Endpoint& endpoint = match.row->handler;
    // Counts are kept per method and client address, not per route: limited routes with the same
    // method share one count from an address, each judged against its own perHour.
    if (endpoint.perHour > 0 &&
        !withinLimit(QString::fromLatin1(request.method), clientAddress(request), endpoint.perHour))
        co_return HttpReply::message(429, QStringLiteral("Too many requests; try again later"));
    call.args = captures.args;
    const bool signedInRead = *access == Access::SignedIn && request.method == "GET";
    const QByteArray ifNoneMatch = request.header("If-None-Match");
    call.request = std::move(request);
    HttpReply reply = co_await endpoint.run(std::move(call));
    // Only successful, compressible signed-in GETs are tagged here; public reads and errors go out
    // as the endpoint made them.
    if (signedInRead && reply.status == 200 && ContentCoding::compressible(reply.contentType))
        co_return tagged(std::move(reply), ifNoneMatch);
    co_return reply;
}

Api::Endpoint Api::Endpoint::answer(std::function<HttpReply(const Call&)> handler)
{
    // The handler runs at once and its reply is handed back through ready, fitting run's task
    // type.
    return {[handler = std::move(handler)](Call call) { return ready(handler(call)); }};
}

// ---------------------------------------------------------------- identity

QCoro::Task<std::optional<Api::User>> Api::caller(const HttpRequest& request)
{
    // Both spellings of the Bearer prefix are dropped: "Bearer  abc " gives abc; any other value
    // goes to the verifier trimmed.
    QByteArray token = request.header("Authorization").trimmed();
    if (token.startsWith("Bearer ") || token.startsWith("bearer "))
        token = token.mid(7).trimmed();
    const std::optional<Identity> identity = co_await m_verifier.verify(token);
    if (!identity)
        co_return std::nullopt;
    User user = ensureUser(*identity);
    co_return user;
}

// ---------------------------------------------------------------- the caller's records

std::optional<QVariantMap> Api::ownRecord(const QString& table, const User& me, const QString& id)
{
    // A malformed id answers nothing without a query; the table name is pasted into the SQL, not
    // bound, so it must be a fixed name, never request text.
    if (!TextRules::isObjectId(id))
        return std::nullopt;
    return m_store.selectOne(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND user_id = ?").arg(table), {id, me.id});
}

std::optional<QVariantMap> Api::ownRecordNamed(const QJsonObject& body, const QString& table, const User& me,
                                               const QString& missing, HttpReply& refusal)
{
    // idMember refuses a missing or malformed id; a well-formed id the caller does not own gets
    // notFound with `missing`.
    const auto id = idMember(body, "id", refusal);
    if (!id)
        return std::nullopt;
    auto record = ownRecord(table, me, *id);
    if (!record)
        refusal = notFound(missing);
    return record;
}

std::optional<Api::Change> Api::readChange(const User& me, const ReadBody& read, bool create, const QString& table,
                                           const QList<Records::Field>& fields, const QString& missing,
                                           HttpReply& refusal)
{
    if (!read.object) {
        refusal = read.refusal;
        return std::nullopt;
    }
    Change change{*read.object, {}, {}};
    if (!create) {
        change.old = ownRecordNamed(change.body, table, me, missing, refusal);
        if (!change.old)
            return std::nullopt;
    }
    QString error;
    // Records::read fills columns from the listed fields; the text it refuses with is answered as
    // 400.
    if (!Records::read(change.body, fields, change.columns, error)) {
        refusal = badRequest(error);
        return std::nullopt;
    }
    return change;
}

QString Api::writeChange(const User& me, const QString& table, Change& change, const QString& now)
{
    // Every write stamps updated; a new record also gets a fresh id, the caller as owner and
    // created equal to updated.
    change.columns[QStringLiteral("updated")] = now;
    if (change.old) {
        const QString id = change.old->value(QStringLiteral("id")).toString();
        // The change and the caller's data version move in one transaction; knife-list tags are
        // built from that version.
        m_store.transaction([&] {
            m_store.update(table, change.columns, QStringLiteral("id = ? AND user_id = ?"), {id, me.id});
            m_store.raiseDataVersion(me.id);
        });
        return id;
    }
    const QString id = TextRules::newObjectId();
    change.columns[QStringLiteral("id")] = id;
    change.columns[QStringLiteral("user_id")] = me.id;
    change.columns[QStringLiteral("created")] = now;
    m_store.transaction([&] {
        m_store.insert(table, change.columns);
        m_store.raiseDataVersion(me.id);
    });
    return id;
}

HttpReply Api::deleteOwnRecord(const User& me, const HttpRequest& request, const QString& table, const QString& missing,
                               const QString& done, const std::function<void(const QVariantMap&)>& gone)
{
    HttpReply refusal;
    const auto body = bodyObject(request.body, refusal);
    if (!body)
        return refusal;
    const auto old = ownRecordNamed(*body, table, me, missing, refusal);
    if (!old)
        return refusal;
    // The delete repeats the user_id condition and raises the data version in the same
    // transaction.
    m_store.transaction([&] {
        m_store.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND user_id = ?").arg(table),
                     {old->value(QStringLiteral("id")), me.id});
        m_store.raiseDataVersion(me.id);
    });
    // gone gets the row as it was, after the transaction call has returned.
    gone(*old);
    return HttpReply::message(200, done);
}

// body and pictureMembers are taken by value because a coroutine's parameters must outlive its
// wait.
QCoro::Task<HttpReply> Api::readThenStore(QByteArray body, QStringList pictureMembers,
                                          std::function<HttpReply(const ReadBody&)> store)
{
    QPointer<Api> self(this);
    QFuture<ReadBody> reading = readOnWorker(body, pictureMembers);
    const ReadBody read = co_await reading;
    if (!self)
        co_return shuttingDown();
    // From here on nothing waits: what was read and what is written belong together.
    co_return store(read);
}

// ---------------------------------------------------------------- limits before sign-in

bool Api::withinLimit(const QString& kind, const QString& peer, int perHour)
{
    // A sliding hour, estimated from this hour's count and the last one's
    // share of the window, counted in the database: every process sharing it
    // sees every request. The increment decides, so two processes admitting
    // at once can never both take the last place.
    constexpr qint64 hourMs = 3600 * 1000;
    // Worked example: at 15 minutes past the hour the last hour's share is 0.75, so 40 requests
    // then and 20 now count 20 + 30 = 50, admitted under a limit of 50; one more at that moment
    // gives 51 and is refused.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hour = now / hourMs;
    const double lastHourShare = 1.0 - double(now % hourMs) / double(hourMs);
    const QString key = kind + QLatin1Char(' ') + peer;
    // Once an hour per process, counts older than the previous hour are deleted; the field starts
    // at -1, so the first call sweeps.
    if (hour != m_limitsSweptHour) {
        m_store.exec(QStringLiteral("DELETE FROM request_counts WHERE hour < ?"), {hour - 1});
        m_limitsSweptHour = hour;
    }
    // The upsert adds this request and RETURNING gives the count including it.
    const auto counted = m_store.selectOne(
        QStringLiteral("INSERT INTO request_counts (key, hour, count) VALUES (?, ?, 1) ON CONFLICT (key, hour) "
                       "DO UPDATE SET count = request_counts.count + 1 RETURNING count"),
        {key, hour});
    const auto last = m_store.selectOne(QStringLiteral("SELECT count FROM request_counts WHERE key = ? AND hour = ?"),
                                        {key, hour - 1});
    const qint64 thisHour = counted ? counted->value(QStringLiteral("count")).toLongLong() : 0;
    const double lastHour = last ? last->value(QStringLiteral("count")).toDouble() * lastHourShare : 0.0;
    if (thisHour + lastHour <= perHour)
        return true;
    // A refused request takes no place.
    m_store.exec(QStringLiteral("UPDATE request_counts SET count = count - 1 WHERE key = ? AND hour = ?"), {key, hour});
    return false;
}

QString Api::clientAddress(const HttpRequest& request) const
{
    QList<QByteArray> forwarded;
    for (const auto& header : request.headers) {
        if (header.first.compare("X-Forwarded-For", Qt::CaseInsensitive) == 0)
            forwarded << header.second;
    }
    // Every X-Forwarded-For header, matched in any case, is passed in order with the direct peer;
    // clientOf chooses the address from them.
    return m_config.trustedProxies.clientOf(request.peer, forwarded);
}

// ---------------------------------------------------------------- pictures

// A plain function, not a coroutine: g++ 12 destroys a lambda's captures
// twice when the lambda is made inside a coroutine's co_await.
QFuture<Api::ReadBody> Api::readOnWorker(const QByteArray& body, const QStringList& pictureMembers)
{
    // The lambda copies body and the member list, so the task holds its own data.
    return QtConcurrent::run(&m_workers, [body, pictureMembers] {
        ReadBody read;
        read.object = bodyObject(body, read.refusal);
        if (!read.object)
            return read;
        const auto decode = [&read](const QString& key, const QJsonValue& value) {
            if (!value.isString() || value.toString().isEmpty() || isUrl(value.toString()))
                return;
            Picture picture;
            picture.jpeg = PictureStore::decode(value.toString(), picture.error);
            // A failed decode is stored with its error, so pictureOf reports it rather than
            // decoding again.
            read.pictures.insert(key, picture);
        };
        for (const QString& member : pictureMembers) {
            const QJsonValue value = read.object->value(member);
            if (value.isArray()) {
                // Items are keyed by member and index, photos/0, photos/1 and so on; with more
                // than maxPhotos items none is decoded.
                const QJsonArray list = value.toArray();
                // A longer list is refused before any picture counts.
                for (qsizetype i = 0; list.size() <= maxPhotos && i < list.size(); ++i)
                    decode(member + QLatin1Char('/') + QString::number(i), list.at(i));
            } else {
                decode(member, value);
            }
        }
        return read;
    });
}

std::optional<QByteArray> Api::pictureOf(const ReadBody& read, const QString& key, const QString& text, QString& error)
{
    const auto it = read.pictures.constFind(key);
    // A key the worker skipped or was never given is decoded here, on the calling thread.
    if (it == read.pictures.constEnd())
        return PictureStore::decode(text, error);
    error = it->error;
    return it->jpeg;
}

QString Api::pictureUrl(const QString& name) const
{
    // Base B and name n give B/pictures/n.
    return m_config.publicBaseUrl + QStringLiteral("/pictures/") + name;
}

QJsonValue Api::pictureValue(const QVariant& name) const
{
    // A null or empty name becomes JSON null, never a URL ending in /pictures/.
    if (name.isNull() || name.toString().isEmpty())
        return QJsonValue::Null;
    return pictureUrl(name.toString());
}
