#include "api.h"

#include "catalogue_pages.h"
#include "knife_list_pdf.h"
#include "picture_store.h"
#include "records.h"
#include "sign_in_admin.h"
#include "store.h"
#include "text_rules.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDateTime>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

using Records::Kind;

namespace {

const QString kKnives = QStringLiteral("knives");
const QString kStoreProfiles = QStringLiteral("store_profiles");
const QString kPhotos = QStringLiteral("photos");
const QString kPhoto = QStringLiteral("photo");
constexpr int maxPhotos = 4;
constexpr int maxPdfKnives = 2000;
// Knife lists kept ready for their owners: a 2,000-knife answer is about 3 MB.
constexpr qint64 knifeListBudget = 64ll * 1024 * 1024;

HttpReply badRequest(const QString& why)
{
    return HttpReply::message(400, why);
}

HttpReply forbidden()
{
    return HttpReply::message(403, QStringLiteral("Not allowed"));
}

HttpReply shuttingDown()
{
    return HttpReply::message(503, QStringLiteral("Shutting down"));
}

HttpReply notFound(const QString& what = QStringLiteral("Not found"))
{
    return HttpReply::message(404, what);
}

// The body as a JSON object, or the 400 answer.
std::optional<QJsonObject> bodyObject(const QByteArray& bytes, HttpReply& refusal)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        refusal = badRequest(QStringLiteral("Malformed JSON: ") + error.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        refusal = badRequest(QStringLiteral("The body must be a JSON object"));
        return std::nullopt;
    }
    return document.object();
}

std::optional<QJsonObject> bodyObject(const HttpRequest& request, HttpReply& refusal)
{
    return bodyObject(request.body, refusal);
}

std::optional<QString> idMember(const QJsonObject& body, const char* key, HttpReply& refusal)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isString() || !TextRules::isObjectId(value.toString())) {
        refusal = badRequest(QStringLiteral("\"%1\" must be an identifier").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toString();
}

QStringList nameList(const QVariant& stored)
{
    QStringList names;
    for (const QJsonValue& value : QJsonDocument::fromJson(stored.toString().toUtf8()).array())
        names << value.toString();
    return names;
}

QString nameListText(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QString normalizedEmail(const QJsonObject& body)
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.size() > 254 || !pattern.match(email).hasMatch())
        return {};
    return email;
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool isUrl(const QString& value)
{
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
}

// The knife list document, made on a worker: reads the request, the
// thumbnails of our own pictures and draws the pages. Touches no database.
HttpReply renderKnifeList(const QByteArray& requestBody, const QString& picturePrefix, const PictureStore* pictures)
{
    HttpReply refusal;
    const auto body = bodyObject(requestBody, refusal);
    if (!body)
        return refusal;
    const QJsonValue list = body->value(QStringLiteral("knife_list"));
    if (!list.isArray())
        return badRequest(QStringLiteral("\"knife_list\" must be a list"));
    if (list.toArray().size() > maxPdfKnives)
        return badRequest(QStringLiteral("At most %1 knives per list").arg(maxPdfKnives));
    const QJsonValue without = body->value(QStringLiteral("without_price_purchase"));
    if (!without.isBool() && !without.isNull() && !without.isUndefined())
        return badRequest(QStringLiteral("\"without_price_purchase\" must be true or false"));
    const QJsonValue locale = body->value(QStringLiteral("locale"));
    if (!locale.isString() && !locale.isNull() && !locale.isUndefined())
        return badRequest(QStringLiteral("\"locale\" must be a text"));
    const bool english = locale.toString().toLower().startsWith(QLatin1String("en"));

    QList<KnifeListPdf::Entry> entries;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            return badRequest(QStringLiteral("\"knife_list\" must hold knife objects"));
        KnifeListPdf::Entry entry;
        entry.knife = element.toObject();
        // Only our own pictures: the server never fetches addresses a client names.
        const QString first = entry.knife.value(QStringLiteral("photos")).toArray().at(0).toString();
        if (first.startsWith(picturePrefix)) {
            const QByteArray bytes = pictures->read(first.mid(picturePrefix.size()));
            if (!bytes.isEmpty()) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "jpeg");
                const QSize size = reader.size();
                if (size.isValid() && size.width() > 0 && size.height() > 0) {
                    reader.setScaledSize(size.scaled(240, 240, Qt::KeepAspectRatio));
                    entry.thumbnail = reader.read();
                }
            }
        }
        entries << entry;
    }
    HttpReply reply;
    reply.contentType = "application/pdf";
    reply.body = KnifeListPdf::render(entries, english, without.toBool(false));
    reply.headers << qMakePair(QByteArray("Content-Disposition"),
                               QByteArray("attachment; filename=\"knifes_list.pdf\""));
    return reply;
}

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

} // namespace

Api::Api(ServerConfig config, Store& store, PictureStore& pictures, TokenVerifier& verifier, SignInAdmin& admin,
         QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_store(store), m_pictures(pictures), m_verifier(verifier),
      m_admin(admin), m_knifeLists(knifeListBudget)
{
    // The event loop only routes and answers; heavy work waits here for a core.
    m_workers.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    const QUrl catalogue(m_config.catalogBaseUrl);
    for (const QString& part : catalogue.path().split(QLatin1Char('/'), Qt::SkipEmptyParts))
        m_cataloguePrefix << part;
}

int Api::sweepPictures()
{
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
    return m_pictures.sweep(referenced);
}

QCoro::Task<HttpReply> Api::handle(HttpRequest request)
{
    try {
        co_return co_await route(std::move(request));
    } catch (const StoreError& e) {
        qWarning("Database failure: %s", e.what());
        co_return HttpReply::message(500, QStringLiteral("Database failure"));
    }
}

QCoro::Task<HttpReply> Api::route(HttpRequest request)
{
    const QStringList& s = request.segments;
    const QByteArray& m = request.method;
    const auto is = [&s](std::initializer_list<const char*> parts) {
        if (s.size() != qsizetype(parts.size()))
            return false;
        qsizetype i = 0;
        for (const char* part : parts) {
            if (part && s.at(i) != QLatin1String(part))
                return false;
            ++i;
        }
        return true;
    };
    const auto methodNotAllowed = [] { return HttpReply::message(405, QStringLiteral("Method not allowed")); };

    // Public requests: no identity.
    if (is({"public", "catalog-config"})) {
        if (m != "GET")
            co_return methodNotAllowed();
        co_return HttpReply::json(200, {{QStringLiteral("catalogBaseUrl"), m_config.catalogBaseUrl}});
    }
    if (is({"pictures", nullptr})) {
        if (m != "GET")
            co_return methodNotAllowed();
        co_return getPicture(s.at(1));
    }
    if (!s.isEmpty() &&
        (s.first() == QLatin1String("loja") ||
         (!m_cataloguePrefix.isEmpty() && s.mid(0, m_cataloguePrefix.size()) == m_cataloguePrefix &&
          s.size() > m_cataloguePrefix.size() && s.at(m_cataloguePrefix.size()) == QLatin1String("loja")))) {
        if (m != "GET")
            co_return methodNotAllowed();
        const qsizetype skip = s.first() == QLatin1String("loja") ? 1 : m_cataloguePrefix.size() + 1;
        co_return catalogue(s.mid(skip));
    }
    if (is({"users"})) {
        // Both run before anybody is signed in: the sign-in screen asks which
        // methods an address has, and has a password-less account made for it.
        if (m != "PUT" && m != "POST")
            co_return methodNotAllowed();
        if (!withinLimit(QString::fromLatin1(m), clientAddress(request), m == "POST" ? 20 : 120))
            co_return HttpReply::message(429, QStringLiteral("Too many requests; try again later"));
        if (m == "PUT")
            co_return co_await putUsers(std::move(request));
        co_return co_await postUsers(std::move(request));
    }
    if (is({""}) && m == "GET")
        co_return HttpReply::message(200, QStringLiteral("vorak-server"));

    // Everything else needs a valid identity token.
    const bool known = is({"auth_user", nullptr}) || is({"knifes", nullptr}) || is({"knives", nullptr, nullptr}) ||
                       is({"classifications"}) || is({"clients", nullptr}) || is({"suppliers", nullptr}) ||
                       is({"store-profile"}) || is({"store-profile", "me"}) ||
                       is({"store-profile", "image", nullptr}) || is({"store-profile", "slug", nullptr, "available"}) ||
                       is({"generate-pdf"});
    if (!known)
        co_return notFound();
    const std::optional<User> me = co_await caller(request);
    if (!me)
        co_return HttpReply::message(401, QStringLiteral("A valid identity token is required"));

    if (is({"auth_user", nullptr})) {
        if (m != "GET")
            co_return methodNotAllowed();
        co_return getAuthUser(*me, s.at(1));
    }
    if (is({"knifes", nullptr})) {
        if (m == "GET")
            co_return getKnives(*me, s.at(1));
        if (m == "POST" || m == "PUT")
            co_return co_await writeKnife(*me, s.at(1), request, m == "POST");
        if (m == "DELETE")
            co_return deleteKnife(*me, s.at(1), request);
        co_return methodNotAllowed();
    }
    if (is({"knives", nullptr, nullptr})) {
        if (s.at(2) != QLatin1String("publish") && s.at(2) != QLatin1String("unpublish"))
            co_return notFound();
        if (m != "PUT")
            co_return methodNotAllowed();
        co_return publishKnife(*me, s.at(1), request, s.at(2) == QLatin1String("publish"));
    }
    if (is({"classifications"})) {
        if (m != "GET")
            co_return methodNotAllowed();
        co_return getClassifications();
    }
    if (is({"clients", nullptr}) || is({"suppliers", nullptr})) {
        const Book book = s.at(0) == QLatin1String("clients") ? Book::Clients : Book::Suppliers;
        if (m == "GET")
            co_return getContacts(*me, book, s.at(1));
        if (m == "POST" || m == "PUT")
            co_return co_await writeContact(*me, book, s.at(1), request, m == "POST");
        if (m == "DELETE")
            co_return deleteContact(*me, book, s.at(1), request);
        co_return methodNotAllowed();
    }
    if (is({"store-profile"})) {
        if (m != "POST")
            co_return methodNotAllowed();
        co_return writeStoreProfile(*me, request, true);
    }
    if (is({"store-profile", "me"})) {
        if (m == "GET")
            co_return getStoreProfile(*me);
        if (m == "PUT")
            co_return writeStoreProfile(*me, request, false);
        co_return methodNotAllowed();
    }
    if (is({"store-profile", "image", nullptr})) {
        if (s.at(2) != QLatin1String("logo") && s.at(2) != QLatin1String("banner"))
            co_return notFound();
        if (m != "PUT")
            co_return methodNotAllowed();
        co_return co_await putStoreImage(*me, s.at(2), request);
    }
    if (is({"store-profile", "slug", nullptr, "available"})) {
        if (m != "GET")
            co_return methodNotAllowed();
        co_return checkSlug(*me, s.at(2));
    }
    if (m != "POST")
        co_return methodNotAllowed();
    co_return co_await generatePdf(request);
}

// ---------------------------------------------------------------- identity

QCoro::Task<std::optional<Api::User>> Api::caller(const HttpRequest& request)
{
    QByteArray token = request.header("Authorization").trimmed();
    if (token.startsWith("Bearer ") || token.startsWith("bearer "))
        token = token.mid(7).trimmed();
    const std::optional<Identity> identity = co_await m_verifier.verify(token);
    if (!identity)
        co_return std::nullopt;
    User user = ensureUser(*identity);
    co_return user;
}

Api::User Api::ensureUser(const Identity& identity)
{
    QJsonArray providerAll;
    for (const QString& provider : identity.providers) {
        providerAll.append(QJsonObject{
            {QStringLiteral("provider_id"), provider},
            {QStringLiteral("email"), identity.email.isEmpty() ? QJsonValue() : QJsonValue(identity.email)},
            {QStringLiteral("photo_url"), identity.picture.isEmpty() ? QJsonValue() : QJsonValue(identity.picture)},
        });
    }
    const auto cached = m_users.constFind(identity.uid);
    if (cached != m_users.constEnd() && cached->email == identity.email && cached->providerAll == providerAll)
        return *cached;

    const QString now = TextRules::nowIso();
    const QString providers = nameListText(identity.providers);
    const QString all = QString::fromUtf8(QJsonDocument(providerAll).toJson(QJsonDocument::Compact));
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM users WHERE uid = ?"), {identity.uid});
    User user;
    if (!row) {
        user.id = TextRules::newObjectId();
        user.created = now;
        // Two first requests at once may race; the unique uid keeps one row.
        m_store.exec(
            QStringLiteral("INSERT INTO users (id, uid, email, admin, provider_sign_in, provider_all, created, "
                           "updated) VALUES (?, ?, ?, 0, ?, ?, ?, ?) ON CONFLICT (uid) DO NOTHING"),
            {user.id, identity.uid, identity.email, providers, all, now, now});
        const auto stored =
            m_store.selectOne(QStringLiteral("SELECT id, created FROM users WHERE uid = ?"), {identity.uid});
        if (!stored)
            throw StoreError("The user record was not kept");
        user.id = stored->value(QStringLiteral("id")).toString();
        user.created = stored->value(QStringLiteral("created")).toString();
    } else {
        user.id = row->value(QStringLiteral("id")).toString();
        user.created = row->value(QStringLiteral("created")).toString();
        user.admin = row->value(QStringLiteral("admin")).toInt() != 0;
        if (text(row->value(QStringLiteral("email"))) != identity.email ||
            text(row->value(QStringLiteral("provider_all"))) != all) {
            m_store.exec(
                QStringLiteral("UPDATE users SET email = ?, provider_sign_in = ?, provider_all = ?, updated = ? "
                               "WHERE id = ?"),
                {identity.email, providers, all, now, user.id});
            user.updated = now;
        } else {
            user.updated = row->value(QStringLiteral("updated")).toString();
        }
    }
    user.uid = identity.uid;
    user.email = identity.email;
    user.providers = identity.providers;
    user.providerAll = providerAll;
    if (user.updated.isEmpty())
        user.updated = now;
    m_users.insert(user.uid, user);
    forgetKnifeList(user.id);
    return user;
}

QJsonObject Api::userJson(const User& user) const
{
    return {
        {QStringLiteral("_id"), Records::objectId(user.id)},
        {QStringLiteral("uid"), user.uid},
        {QStringLiteral("email"), user.email.isEmpty() ? QJsonValue() : QJsonValue(user.email)},
        {QStringLiteral("provider_sign_in"), QJsonArray::fromStringList(user.providers)},
        {QStringLiteral("provider_all"), user.providerAll},
        {QStringLiteral("admin"), user.admin},
        {QStringLiteral("created"), Records::date(user.created)},
        {QStringLiteral("updated"), Records::date(user.updated)},
    };
}

HttpReply Api::getAuthUser(const User& me, const QString& uid)
{
    if (uid != me.uid)
        return forbidden();
    return HttpReply::json(200, {{QStringLiteral("auth_user"), userJson(me)}});
}

bool Api::withinLimit(const QString& kind, const QString& peer, int perHour)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hourAgo = now - 3600 * 1000;
    if (m_recentRequests.size() > 10000) {
        for (auto it = m_recentRequests.begin(); it != m_recentRequests.end();) {
            if (it->isEmpty() || it->last() < hourAgo)
                it = m_recentRequests.erase(it);
            else
                ++it;
        }
    }
    QList<qint64>& times = m_recentRequests[kind + QLatin1Char(' ') + peer];
    while (!times.isEmpty() && times.first() < hourAgo)
        times.removeFirst();
    if (times.size() >= perHour)
        return false;
    times.append(now);
    return true;
}

QString Api::clientAddress(const HttpRequest& request) const
{
    QList<QByteArray> forwarded;
    for (const auto& header : request.headers) {
        if (header.first.compare("X-Forwarded-For", Qt::CaseInsensitive) == 0)
            forwarded << header.second;
    }
    return m_config.trustedProxies.clientOf(request.peer, forwarded);
}

QCoro::Task<HttpReply> Api::putUsers(HttpRequest request)
{
    HttpReply refusal;
    const auto body = bodyObject(request, refusal);
    if (!body)
        co_return refusal;
    const QString email = normalizedEmail(*body);
    if (email.isEmpty())
        co_return badRequest(QStringLiteral("\"email\" must be an e-mail address"));
    if (!m_admin.available())
        co_return HttpReply::message(503, QStringLiteral("Account administration is not configured"));
    const auto methods = co_await m_admin.signInMethods(email);
    if (!methods)
        co_return HttpReply::message(502, QStringLiteral("The sign-in service did not answer"));
    co_return HttpReply::json(200, {{QStringLiteral("provider_sign_in"), QJsonArray::fromStringList(*methods)}});
}

QCoro::Task<HttpReply> Api::postUsers(HttpRequest request)
{
    HttpReply refusal;
    const auto body = bodyObject(request, refusal);
    if (!body)
        co_return refusal;
    const QString email = normalizedEmail(*body);
    if (email.isEmpty())
        co_return badRequest(QStringLiteral("\"email\" must be an e-mail address"));
    if (!m_admin.available())
        co_return HttpReply::message(503, QStringLiteral("Account administration is not configured"));
    // The account gets no password: only whoever reads the address's mail can
    // set one, through the reset e-mail the application sends next.
    const auto uid = co_await m_admin.ensureAccount(email);
    if (!uid)
        co_return HttpReply::message(502, QStringLiteral("The sign-in service did not answer"));
    const QString now = TextRules::nowIso();
    m_store.exec(
        QStringLiteral("INSERT INTO users (id, uid, email, admin, provider_sign_in, provider_all, created, updated) "
                       "VALUES (?, ?, ?, 0, '[]', '[]', ?, ?) ON CONFLICT (uid) DO NOTHING"),
        {TextRules::newObjectId(), *uid, email, now, now});
    // Says nothing about the account beyond its existence.
    co_return HttpReply::message(201, QStringLiteral("Account ready"));
}

// ---------------------------------------------------------------- pictures

// A plain function, not a coroutine: g++ 12 destroys a lambda's captures
// twice when the lambda is made inside a coroutine's co_await.
QFuture<Api::ReadBody> Api::readOnWorker(const QByteArray& body, const QStringList& pictureMembers)
{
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
            read.pictures.insert(key, picture);
        };
        for (const QString& member : pictureMembers) {
            const QJsonValue value = read.object->value(member);
            if (value.isArray()) {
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
    if (it == read.pictures.constEnd())
        return PictureStore::decode(text, error);
    error = it->error;
    return it->jpeg;
}

QString Api::pictureUrl(const QString& name) const
{
    return m_config.publicBaseUrl + QStringLiteral("/pictures/") + name;
}

QJsonValue Api::pictureValue(const QVariant& name) const
{
    if (name.isNull() || name.toString().isEmpty())
        return QJsonValue::Null;
    return pictureUrl(name.toString());
}

HttpReply Api::getPicture(const QString& name)
{
    const QByteArray bytes = m_pictures.read(name);
    if (bytes.isEmpty())
        return notFound();
    HttpReply reply;
    reply.contentType = "image/jpeg";
    reply.body = bytes;
    // Names are never reused, so a picture never changes.
    reply.headers << qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=31536000, immutable"));
    return reply;
}

// ---------------------------------------------------------------- knives

QJsonObject Api::knifeJson(const QVariantMap& row, const QJsonObject& owner,
                           const QHash<QString, QJsonObject>& suppliers) const
{
    QJsonObject knife;
    knife.insert(QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString()));
    knife.insert(QStringLiteral("auth_user"), owner);
    const QString supplierId = text(row.value(QStringLiteral("supplier_id")));
    knife.insert(QStringLiteral("supplier"),
                 supplierId.isEmpty() ? QJsonValue() : QJsonValue(suppliers.value(supplierId)));
    const QString classificationId = text(row.value(QStringLiteral("classification_id")));
    knife.insert(QStringLiteral("classification"),
                 classificationId.isEmpty() ? QJsonValue() : m_classificationsById.value(classificationId));
    for (const Records::Field& field : Records::knifeFields())
        knife.insert(QLatin1String(field.key), Records::toJson(row.value(QLatin1String(field.column)), field.kind));
    QJsonArray photos;
    for (const QString& name : nameList(row.value(QStringLiteral("photos"))))
        photos.append(pictureUrl(name));
    knife.insert(QStringLiteral("photos"), photos);
    knife.insert(QStringLiteral("viewsCount"), row.value(QStringLiteral("views_count")).toLongLong());
    knife.insert(QStringLiteral("publishedAt"), row.value(QStringLiteral("published_at")).isNull()
                                                    ? QJsonValue()
                                                    : QJsonValue(row.value(QStringLiteral("published_at")).toString()));
    knife.insert(QStringLiteral("created"), Records::date(row.value(QStringLiteral("created"))));
    knife.insert(QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated"))));
    return knife;
}

HttpReply Api::getKnives(const User& me, const QString& userId)
{
    if (userId != me.id)
        return forbidden();
    if (const auto cached = m_knifeLists.find(me.id)) {
        HttpReply reply;
        reply.contentType = "application/json; charset=utf-8";
        reply.body = *cached;
        return reply;
    }
    classificationsJson();
    const QJsonObject owner = userJson(me);
    QHash<QString, QJsonObject> suppliers;
    for (const QVariantMap& row : m_store.select(QStringLiteral("SELECT * FROM suppliers WHERE user_id = ?"), {me.id}))
        suppliers.insert(row.value(QStringLiteral("id")).toString(), contactJson(row, owner));
    QJsonArray knives;
    for (const QVariantMap& row :
         m_store.select(QStringLiteral("SELECT * FROM knives WHERE user_id = ? ORDER BY created, id"), {me.id}))
        knives.append(knifeJson(row, owner, suppliers));
    HttpReply reply = HttpReply::json(200, {{QStringLiteral("knifes"), knives}});
    m_knifeLists.insert(me.id, reply.body);
    return reply;
}

std::optional<QVariantMap> Api::ownKnife(const User& me, const QString& id)
{
    if (!TextRules::isObjectId(id))
        return std::nullopt;
    return m_store.selectOne(QStringLiteral("SELECT * FROM knives WHERE id = ? AND user_id = ?"), {id, me.id});
}

QCoro::Task<HttpReply> Api::writeKnife(User me, QString userId, HttpRequest request, bool create)
{
    if (userId != me.id)
        co_return forbidden();
    QPointer<Api> self(this);
    QFuture<ReadBody> reading = readOnWorker(request.body, {kPhotos});
    const ReadBody read = co_await reading;
    if (!self)
        co_return shuttingDown();
    // From here on nothing waits: what was read and what is written belong together.
    co_return storeKnife(me, read, create);
}

HttpReply Api::storeKnife(const User& me, const ReadBody& read, bool create)
{
    const std::optional<QJsonObject>& body = read.object;
    if (!body)
        return read.refusal;
    HttpReply refusal;

    std::optional<QVariantMap> old;
    if (!create) {
        const auto id = idMember(*body, "id", refusal);
        if (!id)
            return refusal;
        old = ownKnife(me, *id);
        if (!old)
            return notFound(QStringLiteral("Knife not found"));
    }

    QVariantMap columns;
    QString error;
    if (!Records::read(*body, Records::knifeFields(), columns, error))
        return badRequest(error);

    // References must name the caller's own supplier and a known classification.
    if (body->contains(QStringLiteral("supplier")) || create) {
        const QJsonValue supplier = body->value(QStringLiteral("supplier"));
        if (supplier.isNull() || supplier.isUndefined()) {
            columns[QStringLiteral("supplier_id")] = Records::nullOf(Kind::Text);
        } else if (!supplier.isString()) {
            return badRequest(QStringLiteral("\"supplier\" must be an identifier"));
        } else {
            const auto row = m_store.selectOne(QStringLiteral("SELECT id FROM suppliers WHERE id = ? AND user_id = ?"),
                                               {supplier.toString(), me.id});
            if (!row)
                return notFound(QStringLiteral("Supplier not found"));
            columns[QStringLiteral("supplier_id")] = supplier.toString();
        }
    }
    if (body->contains(QStringLiteral("classification")) || create) {
        const QJsonValue classification = body->value(QStringLiteral("classification"));
        if (classification.isNull() || classification.isUndefined()) {
            columns[QStringLiteral("classification_id")] = Records::nullOf(Kind::Text);
        } else if (!classification.isString()) {
            return badRequest(QStringLiteral("\"classification\" must be an identifier"));
        } else {
            const auto row = m_store.selectOne(QStringLiteral("SELECT id FROM classifications WHERE id = ?"),
                                               {classification.toString()});
            if (!row)
                return badRequest(QStringLiteral("Unknown classification"));
            columns[QStringLiteral("classification_id")] = classification.toString();
        }
    }

    // Photos: new pictures as Base64 JPEG, or the URL of one this knife already has.
    const QStringList oldPhotos = old ? nameList(old->value(QStringLiteral("photos"))) : QStringList();
    PendingPictures pending{m_pictures, {}};
    QStringList photos = oldPhotos;
    if (body->contains(QStringLiteral("photos")) || create) {
        const QJsonValue value = body->value(QStringLiteral("photos"));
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
                if (isUrl(textValue)) {
                    const QString name = textValue.section(QLatin1Char('/'), -1);
                    if (!oldPhotos.contains(name))
                        return badRequest(QStringLiteral("A photo URL that is not one of this knife's"));
                    photos << name;
                    continue;
                }
                const auto jpeg = pictureOf(read, QStringLiteral("photos/%1").arg(index), textValue, error);
                if (!jpeg)
                    return badRequest(QStringLiteral("\"photos\": ") + error);
                positions << int(photos.size());
                photos << QString();
                decoded << *jpeg;
            }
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
    QString code = TextRules::slugify(finalText("knife_code"));
    if (code.isEmpty())
        code = TextRules::slugify(finalText("public_slug"));
    columns[QStringLiteral("public_code")] = code.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(code);
    const bool wasPublic = old && old->value(QStringLiteral("is_public")).toInt() != 0;
    const bool isPublic = columns.contains(QStringLiteral("is_public"))
                              ? columns.value(QStringLiteral("is_public")).toInt() != 0
                              : wasPublic;
    const QString now = TextRules::nowIso();
    if (isPublic && !wasPublic)
        columns[QStringLiteral("published_at")] = now;
    else if (!isPublic)
        columns[QStringLiteral("published_at")] = Records::nullOf(Kind::Text);
    columns[QStringLiteral("updated")] = now;
    for (const char* flag : {"is_public", "show_price", "highlighted"}) {
        if (create && !columns.contains(QLatin1String(flag)))
            columns[QLatin1String(flag)] = 0;
    }

    QString id;
    if (create) {
        id = TextRules::newObjectId();
        columns[QStringLiteral("id")] = id;
        columns[QStringLiteral("user_id")] = me.id;
        columns[QStringLiteral("created")] = now;
        columns[QStringLiteral("views_count")] = 0;
        m_store.insert(kKnives, columns);
    } else {
        id = old->value(QStringLiteral("id")).toString();
        m_store.update(kKnives, columns, QStringLiteral("id = ? AND user_id = ?"), {id, me.id});
    }
    pending.kept = true;
    for (const QString& name : oldPhotos) {
        if (!photos.contains(name))
            m_pictures.remove(name);
    }
    forgetKnifeList(me.id);

    QHash<QString, QJsonObject> suppliers;
    const auto row = ownKnife(me, id);
    const QString supplierId = text(row->value(QStringLiteral("supplier_id")));
    if (!supplierId.isEmpty()) {
        if (const auto supplier =
                m_store.selectOne(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {supplierId}))
            suppliers.insert(supplierId, contactJson(*supplier, userJson(me)));
    }
    classificationsJson();
    return HttpReply::json(create ? 201 : 200, {{QStringLiteral("message"), create ? QStringLiteral("Knife created")
                                                                                   : QStringLiteral("Knife updated")},
                                                {QStringLiteral("knife"), knifeJson(*row, userJson(me), suppliers)}});
}

HttpReply Api::deleteKnife(const User& me, const QString& userId, const HttpRequest& request)
{
    if (userId != me.id)
        return forbidden();
    HttpReply refusal;
    const auto body = bodyObject(request, refusal);
    if (!body)
        return refusal;
    const auto id = idMember(*body, "id", refusal);
    if (!id)
        return refusal;
    const auto old = ownKnife(me, *id);
    if (!old)
        return notFound(QStringLiteral("Knife not found"));
    m_store.exec(QStringLiteral("DELETE FROM knives WHERE id = ? AND user_id = ?"), {*id, me.id});
    m_pictures.remove(nameList(old->value(QStringLiteral("photos"))));
    forgetKnifeList(me.id);
    return HttpReply::message(200, QStringLiteral("Knife deleted"));
}

HttpReply Api::publishKnife(const User& me, const QString& knifeId, const HttpRequest& request, bool publish)
{
    const auto old = ownKnife(me, knifeId);
    if (!old)
        return notFound(QStringLiteral("Knife not found"));
    QVariantMap columns;
    if (publish && !request.body.trimmed().isEmpty()) {
        HttpReply refusal;
        const auto body = bodyObject(request, refusal);
        if (!body)
            return refusal;
        QString error;
        if (!Records::read(*body, Records::publicationFields(), columns, error))
            return badRequest(error);
        if (columns.contains(QStringLiteral("public_slug"))) {
            QString code = TextRules::slugify(text(old->value(QStringLiteral("knife_code"))));
            if (code.isEmpty())
                code = TextRules::slugify(text(columns.value(QStringLiteral("public_slug"))));
            columns[QStringLiteral("public_code")] = code.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(code);
        }
    }
    const QString now = TextRules::nowIso();
    const bool wasPublic = old->value(QStringLiteral("is_public")).toInt() != 0;
    columns[QStringLiteral("is_public")] = publish ? 1 : 0;
    if (publish && !wasPublic)
        columns[QStringLiteral("published_at")] = now;
    if (!publish)
        columns[QStringLiteral("published_at")] = Records::nullOf(Kind::Text);
    columns[QStringLiteral("updated")] = now;
    m_store.update(kKnives, columns, QStringLiteral("id = ? AND user_id = ?"), {knifeId, me.id});
    forgetKnifeList(me.id);

    QHash<QString, QJsonObject> suppliers;
    const auto row = ownKnife(me, knifeId);
    const QString supplierId = text(row->value(QStringLiteral("supplier_id")));
    if (!supplierId.isEmpty()) {
        if (const auto supplier =
                m_store.selectOne(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {supplierId}))
            suppliers.insert(supplierId, contactJson(*supplier, userJson(me)));
    }
    classificationsJson();
    return HttpReply::json(200, {{QStringLiteral("message"),
                                  publish ? QStringLiteral("Knife published") : QStringLiteral("Knife unpublished")},
                                 {QStringLiteral("knife"), knifeJson(*row, userJson(me), suppliers)}});
}

QJsonArray Api::classificationsJson()
{
    if (m_classifications.isEmpty()) {
        for (const QVariantMap& row :
             m_store.select(QStringLiteral("SELECT * FROM classifications ORDER BY position"))) {
            m_classificationsById.insert(
                row.value(QStringLiteral("id")).toString(),
                QJsonObject{
                    {QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString())},
                    {QStringLiteral("name"), Records::toJson(row.value(QStringLiteral("name")), Kind::Text)},
                    {QStringLiteral("acronym"), Records::toJson(row.value(QStringLiteral("acronym")), Kind::Text)},
                    {QStringLiteral("description"),
                     Records::toJson(row.value(QStringLiteral("description")), Kind::Text)},
                    {QStringLiteral("created"), Records::date(row.value(QStringLiteral("created")))},
                    {QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated")))},
                });
            m_classifications.append(QJsonObject{
                {QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString())},
                {QStringLiteral("name"), Records::toJson(row.value(QStringLiteral("name")), Kind::Text)},
                {QStringLiteral("acronym"), Records::toJson(row.value(QStringLiteral("acronym")), Kind::Text)},
                {QStringLiteral("description"), Records::toJson(row.value(QStringLiteral("description")), Kind::Text)},
                {QStringLiteral("created"), Records::date(row.value(QStringLiteral("created")))},
                {QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated")))},
            });
        }
    }
    return m_classifications;
}

HttpReply Api::getClassifications()
{
    return HttpReply::json(200, {{QStringLiteral("classifications"), classificationsJson()}});
}

// ---------------------------------------------------------------- clients and suppliers

QJsonObject Api::contactJson(const QVariantMap& row, const QJsonObject& owner) const
{
    QJsonObject contact;
    contact.insert(QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString()));
    contact.insert(QStringLiteral("auth_user"), owner);
    for (const Records::Field& field : Records::contactFields())
        contact.insert(QLatin1String(field.key), Records::toJson(row.value(QLatin1String(field.column)), field.kind));
    contact.insert(QStringLiteral("photo"), pictureValue(row.value(QStringLiteral("photo"))));
    contact.insert(QStringLiteral("created"), Records::date(row.value(QStringLiteral("created"))));
    contact.insert(QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated"))));
    return contact;
}

HttpReply Api::getContacts(const User& me, Book book, const QString& userId)
{
    if (userId != me.id)
        return forbidden();
    const QString table = book == Book::Clients ? QStringLiteral("clients") : QStringLiteral("suppliers");
    QJsonArray list;
    const QJsonObject owner = userJson(me);
    for (const QVariantMap& row :
         m_store.select(QStringLiteral("SELECT * FROM %1 WHERE user_id = ? ORDER BY created, id").arg(table), {me.id}))
        list.append(contactJson(row, owner));
    return HttpReply::json(200, {{table, list}});
}

QCoro::Task<HttpReply> Api::writeContact(User me, Book book, QString userId, HttpRequest request, bool create)
{
    if (userId != me.id)
        co_return forbidden();
    QPointer<Api> self(this);
    QFuture<ReadBody> reading = readOnWorker(request.body, {kPhoto});
    const ReadBody read = co_await reading;
    if (!self)
        co_return shuttingDown();
    co_return storeContact(me, book, read, create);
}

HttpReply Api::storeContact(const User& me, Book book, const ReadBody& read, bool create)
{
    const QString table = book == Book::Clients ? QStringLiteral("clients") : QStringLiteral("suppliers");
    const QString single = book == Book::Clients ? QStringLiteral("client") : QStringLiteral("supplier");
    const std::optional<QJsonObject>& body = read.object;
    if (!body)
        return read.refusal;
    HttpReply refusal;
    std::optional<QVariantMap> old;
    if (!create) {
        const auto id = idMember(*body, "id", refusal);
        if (!id)
            return refusal;
        old =
            m_store.selectOne(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND user_id = ?").arg(table), {*id, me.id});
        if (!old)
            return notFound(QStringLiteral("Record not found"));
    }
    QVariantMap columns;
    QString error;
    if (!Records::read(*body, Records::contactFields(), columns, error))
        return badRequest(error);

    PendingPictures pending{m_pictures, {}};
    const QString oldPhoto = old ? text(old->value(QStringLiteral("photo"))) : QString();
    QString photo = oldPhoto;
    if (body->contains(QStringLiteral("photo")) || create) {
        const QJsonValue value = body->value(QStringLiteral("photo"));
        if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty())) {
            photo.clear();
        } else if (!value.isString()) {
            return badRequest(QStringLiteral("\"photo\" must be a text"));
        } else if (isUrl(value.toString())) {
            if (oldPhoto.isEmpty() || value.toString().section(QLatin1Char('/'), -1) != oldPhoto)
                return badRequest(QStringLiteral("A photo URL that is not this record's"));
        } else {
            const auto jpeg = pictureOf(read, QStringLiteral("photo"), value.toString(), error);
            if (!jpeg)
                return badRequest(QStringLiteral("\"photo\": ") + error);
            photo = m_pictures.save(*jpeg);
            pending.written << photo;
        }
        columns[QStringLiteral("photo")] = photo.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(photo);
    }

    const QString now = TextRules::nowIso();
    columns[QStringLiteral("updated")] = now;
    QString id;
    if (create) {
        id = TextRules::newObjectId();
        columns[QStringLiteral("id")] = id;
        columns[QStringLiteral("user_id")] = me.id;
        columns[QStringLiteral("created")] = now;
        m_store.insert(table, columns);
    } else {
        id = old->value(QStringLiteral("id")).toString();
        m_store.update(table, columns, QStringLiteral("id = ? AND user_id = ?"), {id, me.id});
    }
    pending.kept = true;
    if (!oldPhoto.isEmpty() && oldPhoto != photo)
        m_pictures.remove(oldPhoto);
    if (book == Book::Suppliers)
        forgetKnifeList(me.id);
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    return HttpReply::json(create ? 201 : 200,
                           {{QStringLiteral("message"), create ? QStringLiteral("Created") : QStringLiteral("Updated")},
                            {single, contactJson(*row, userJson(me))}});
}

HttpReply Api::deleteContact(const User& me, Book book, const QString& userId, const HttpRequest& request)
{
    if (userId != me.id)
        return forbidden();
    const QString table = book == Book::Clients ? QStringLiteral("clients") : QStringLiteral("suppliers");
    HttpReply refusal;
    const auto body = bodyObject(request, refusal);
    if (!body)
        return refusal;
    const auto id = idMember(*body, "id", refusal);
    if (!id)
        return refusal;
    const auto old =
        m_store.selectOne(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND user_id = ?").arg(table), {*id, me.id});
    if (!old)
        return notFound(QStringLiteral("Record not found"));
    m_store.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND user_id = ?").arg(table), {*id, me.id});
    m_pictures.remove(text(old->value(QStringLiteral("photo"))));
    if (book == Book::Suppliers)
        forgetKnifeList(me.id);
    return HttpReply::message(200, QStringLiteral("Deleted"));
}

// ---------------------------------------------------------------- store profile

std::optional<QVariantMap> Api::storeOf(const QString& userId)
{
    return m_store.selectOne(QStringLiteral("SELECT * FROM store_profiles WHERE user_id = ?"), {userId});
}

QJsonObject Api::storeJson(const QVariantMap& row) const
{
    QJsonObject profile;
    profile.insert(QStringLiteral("_id"), Records::objectId(row.value(QStringLiteral("id")).toString()));
    for (const Records::Field& field : Records::storeFields())
        profile.insert(QLatin1String(field.key), Records::toJson(row.value(QLatin1String(field.column)), field.kind));
    profile.insert(QStringLiteral("logo"), pictureValue(row.value(QStringLiteral("logo"))));
    profile.insert(QStringLiteral("banner"), pictureValue(row.value(QStringLiteral("banner"))));
    profile.insert(QStringLiteral("created"), Records::date(row.value(QStringLiteral("created"))));
    profile.insert(QStringLiteral("updated"), Records::date(row.value(QStringLiteral("updated"))));
    return profile;
}

HttpReply Api::getStoreProfile(const User& me)
{
    const auto row = storeOf(me.id);
    return HttpReply::json(200, {{QStringLiteral("storeProfile"), row ? QJsonValue(storeJson(*row)) : QJsonValue()}});
}

HttpReply Api::writeStoreProfile(const User& me, const HttpRequest& request, bool create)
{
    HttpReply refusal;
    const auto body = bodyObject(request, refusal);
    if (!body)
        return refusal;
    const auto old = storeOf(me.id);
    if (!create && !old)
        return notFound(QStringLiteral("No store profile yet"));
    QVariantMap columns;
    QString error;
    // "logo" and "banner" change only through their own requests.
    if (!Records::read(*body, Records::storeFields(), columns, error))
        return badRequest(error);
    if (columns.contains(QStringLiteral("slug"))) {
        const QString slug = text(columns.value(QStringLiteral("slug")));
        if (slug.isEmpty()) {
            columns[QStringLiteral("slug")] = Records::nullOf(Kind::Text);
        } else {
            if (!TextRules::isSlug(slug))
                return badRequest(QStringLiteral("\"slug\" may hold only a-z, 0-9 and single hyphens"));
            const auto owner =
                m_store.selectOne(QStringLiteral("SELECT user_id FROM store_profiles WHERE slug = ?"), {slug});
            if (owner && owner->value(QStringLiteral("user_id")).toString() != me.id)
                return HttpReply::message(409, QStringLiteral("The slug is taken"));
        }
    }
    const QString now = TextRules::nowIso();
    columns[QStringLiteral("updated")] = now;
    // Creating when a profile exists updates it: a user has one store.
    if (old) {
        m_store.update(kStoreProfiles, columns, QStringLiteral("user_id = ?"), {me.id});
    } else {
        columns[QStringLiteral("id")] = TextRules::newObjectId();
        columns[QStringLiteral("user_id")] = me.id;
        columns[QStringLiteral("created")] = now;
        if (!columns.contains(QStringLiteral("is_active")))
            columns[QStringLiteral("is_active")] = 0;
        m_store.insert(kStoreProfiles, columns);
    }
    const auto row = storeOf(me.id);
    return HttpReply::json(old ? 200 : 201, {{QStringLiteral("message"), QStringLiteral("Store profile saved")},
                                             {QStringLiteral("storeProfile"), storeJson(*row)}});
}

QCoro::Task<HttpReply> Api::putStoreImage(User me, QString which, HttpRequest request)
{
    QPointer<Api> self(this);
    QFuture<ReadBody> reading = readOnWorker(request.body, {which});
    const ReadBody read = co_await reading;
    if (!self)
        co_return shuttingDown();
    co_return storeImage(me, which, read);
}

HttpReply Api::storeImage(const User& me, const QString& which, const ReadBody& read)
{
    const std::optional<QJsonObject>& body = read.object;
    if (!body)
        return read.refusal;
    const auto old = storeOf(me.id);
    if (!old)
        return notFound(QStringLiteral("No store profile yet"));
    const QJsonValue value = body->value(which);
    QString name;
    PendingPictures pending{m_pictures, {}};
    if (!value.isNull()) {
        if (!value.isString())
            return badRequest(QStringLiteral("\"%1\" must be a Base64 JPEG text").arg(which));
        QString error;
        const auto jpeg = pictureOf(read, which, value.toString(), error);
        if (!jpeg)
            return badRequest(QStringLiteral("\"%1\": ").arg(which) + error);
        name = m_pictures.save(*jpeg);
        pending.written << name;
    }
    m_store.update(kStoreProfiles,
                   {{which, name.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(name)},
                    {QStringLiteral("updated"), TextRules::nowIso()}},
                   QStringLiteral("user_id = ?"), {me.id});
    pending.kept = true;
    m_pictures.remove(text(old->value(which)));
    const auto row = storeOf(me.id);
    return HttpReply::json(200, {{QStringLiteral("message"), QStringLiteral("Picture saved")},
                                 {QStringLiteral("storeProfile"), storeJson(*row)}});
}

HttpReply Api::checkSlug(const User& me, const QString& slug)
{
    const QString wanted = TextRules::slugify(slug).left(80);
    if (wanted.isEmpty())
        return HttpReply::json(200, {{QStringLiteral("available"), false}});
    const auto owner = m_store.selectOne(QStringLiteral("SELECT user_id FROM store_profiles WHERE slug = ?"), {wanted});
    const bool available = !owner || owner->value(QStringLiteral("user_id")).toString() == me.id;
    return HttpReply::json(200, {{QStringLiteral("available"), available}, {QStringLiteral("slug"), wanted}});
}

// ---------------------------------------------------------------- knife list PDF

QCoro::Task<HttpReply> Api::generatePdf(HttpRequest request)
{
    // A long list takes seconds to draw: the event loop keeps answering meanwhile.
    QFuture<HttpReply> drawing = renderOnWorker(request.body);
    co_return co_await drawing;
}

QFuture<HttpReply> Api::renderOnWorker(const QByteArray& body)
{
    return QtConcurrent::run(&m_workers, renderKnifeList, body, m_config.publicBaseUrl + QStringLiteral("/pictures/"),
                             &m_pictures);
}

// ---------------------------------------------------------------- public catalogue

HttpReply Api::catalogue(const QStringList& rest)
{
    const auto page = [](int status, const QByteArray& html) {
        HttpReply reply;
        reply.status = status;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = html;
        reply.headers << qMakePair(QByteArray("Content-Security-Policy"),
                                   QByteArray("default-src 'none'; img-src * data:; style-src 'unsafe-inline'"))
                      << qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff"));
        return reply;
    };
    const bool storePage = rest.size() == 1 || (rest.size() == 2 && rest.at(1).isEmpty());
    const bool knifePage = rest.size() == 3 && rest.at(1) == QLatin1String("faca");
    if (!storePage && !knifePage)
        return page(404, CataloguePages::notFoundPage());
    const auto store = m_store.selectOne(
        QStringLiteral("SELECT * FROM store_profiles WHERE slug = ? AND is_active = 1"), {rest.at(0)});
    if (!store)
        return page(404, CataloguePages::notFoundPage());

    const QString slug = store->value(QStringLiteral("slug")).toString();
    CataloguePages::Store shop;
    shop.name = text(store->value(QStringLiteral("store_name")));
    shop.description = text(store->value(QStringLiteral("description")));
    shop.logoUrl = pictureValue(store->value(QStringLiteral("logo"))).toString();
    shop.bannerUrl = pictureValue(store->value(QStringLiteral("banner"))).toString();
    shop.whatsapp = text(store->value(QStringLiteral("whatsapp"))).remove(QRegularExpression(QStringLiteral("\\D")));
    shop.instagram = text(store->value(QStringLiteral("instagram")));
    shop.facebook = text(store->value(QStringLiteral("facebook")));
    shop.website = text(store->value(QStringLiteral("website")));
    shop.city = text(store->value(QStringLiteral("city")));
    shop.state = text(store->value(QStringLiteral("state")));
    shop.link = m_config.catalogBaseUrl + QStringLiteral("/loja/") + slug;

    const auto toPublic = [&](const QVariantMap& row) {
        CataloguePages::Knife knife;
        knife.model = text(row.value(QStringLiteral("model")));
        knife.title = text(row.value(QStringLiteral("public_title")));
        if (knife.title.trimmed().isEmpty())
            knife.title = knife.model;
        knife.description = text(row.value(QStringLiteral("public_description")));
        knife.code = text(row.value(QStringLiteral("knife_code")));
        knife.steel = text(row.value(QStringLiteral("steel_type")));
        knife.totalLength = text(row.value(QStringLiteral("total_length")));
        knife.bladeLength = text(row.value(QStringLiteral("blade_length")));
        knife.handle = text(row.value(QStringLiteral("handle_material")));
        knife.sheath = text(row.value(QStringLiteral("sheath")));
        knife.maker = text(row.value(QStringLiteral("knife_maker_name")));
        knife.status = text(row.value(QStringLiteral("status")));
        if (row.value(QStringLiteral("show_price")).toInt() != 0 &&
            !row.value(QStringLiteral("selling_price")).isNull())
            knife.price = row.value(QStringLiteral("selling_price")).toDouble();
        for (const QString& name : nameList(row.value(QStringLiteral("photos"))))
            knife.photoUrls << pictureUrl(name);
        knife.highlighted = row.value(QStringLiteral("highlighted")).toInt() != 0;
        knife.link = shop.link + QStringLiteral("/faca/") + text(row.value(QStringLiteral("public_code")));
        return knife;
    };

    const QString owner = store->value(QStringLiteral("user_id")).toString();
    if (storePage) {
        QList<CataloguePages::Knife> knives;
        for (const QVariantMap& row : m_store.select(
                 QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code IS NOT NULL "
                                "ORDER BY highlighted DESC, published_at DESC, created DESC"),
                 {owner}))
            knives << toPublic(row);
        return page(200, CataloguePages::storePage(shop, knives));
    }
    const auto row =
        m_store.selectOne(QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code = ? "
                                         "ORDER BY highlighted DESC, published_at DESC LIMIT 1"),
                          {owner, rest.at(2)});
    if (!row)
        return page(404, CataloguePages::notFoundPage());
    m_store.exec(QStringLiteral("UPDATE knives SET views_count = views_count + 1 WHERE id = ?"),
                 {row->value(QStringLiteral("id"))});
    forgetKnifeList(owner);
    return page(200, CataloguePages::knifePage(shop, toPublic(*row)));
}
