/*
 * Keeps user rows in line with the signed-in identity and serves two account calls made before
 * sign-in. ensureUser rebuilds the provider list from the identity and returns the cached User in
 * m_users when the email and providers are unchanged. Otherwise it inserts or updates the row,
 * stores the result in m_users and calls forgetKnifeList. putUsers and postUsers share
 * accountEmail for the body, address and configuration checks, then await the account
 * administration service. postUsers also records a user row for the uid it returns.
 */
#include "api.h"

#include "api_parts.h"
#include "records.h"
#include "sign_in_admin.h"
#include "store.h"
#include "text_rules.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

using namespace ApiParts;

namespace {

QString normalizedEmail(const QJsonObject& body)
{
    // The address is trimmed and lower-cased before checking, so surrounding spaces and capitals
    // never cause a mismatch.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Over 254 characters, or anything that is not one "@" between non-space parts with a dot
    // after it, yields empty text, which callers treat as invalid.
    if (email.size() > 254 || !pattern.match(email).hasMatch())
        return {};
    return email;
}

} // namespace

void Api::addUserRoutes()
{
    m_routes.add("GET", QStringLiteral("auth_user/<uid>"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) { return getAuthUser(call.me); }));
    // Both run before anybody is signed in: the sign-in screen asks which
    // methods an address has, and has a password-less account made for it.
    m_routes.add("PUT", QStringLiteral("users"), Access::Public,
                 {[this](Call call) { return putUsers(std::move(call.request)); }, 120});
    m_routes.add("POST", QStringLiteral("users"), Access::Public,
                 {[this](Call call) { return postUsers(std::move(call.request)); }, 20});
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
    // A cache hit needs both the email and the rebuilt provider array to be equal, so a changed
    // provider photo also counts as a change.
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
        // Reading the row back after DO NOTHING yields the winning row's id and creation time, so
        // racing first requests return the same user.
        const auto stored =
            m_store.selectOne(QStringLiteral("SELECT id, created FROM users WHERE uid = ?"), {identity.uid});
        if (!stored)
            throw StoreError("The user record was not kept");
        user.id = stored->value(QStringLiteral("id")).toString();
        user.created = stored->value(QStringLiteral("created")).toString();
    } else {
        user.id = row->value(QStringLiteral("id")).toString();
        user.created = row->value(QStringLiteral("created")).toString();
        // admin comes only from the stored row; rows made here start at 0.
        user.admin = row->value(QStringLiteral("admin")).toInt() != 0;
        // The stored provider list is compared as compact JSON text, the same form it is written
        // in.
        if (text(row->value(QStringLiteral("email"))) != identity.email ||
            text(row->value(QStringLiteral("provider_all"))) != all) {
            // Every record the user owns carries this one.
            m_store.transaction([&] {
                m_store.exec(
                    QStringLiteral("UPDATE users SET email = ?, provider_sign_in = ?, provider_all = ?, updated = ? "
                                   "WHERE id = ?"),
                    {identity.email, providers, all, now, user.id});
                m_store.raiseDataVersion(user.id);
            });
            user.updated = now;
        } else {
            user.updated = row->value(QStringLiteral("updated")).toString();
        }
    }
    user.uid = identity.uid;
    user.email = identity.email;
    user.providers = identity.providers;
    user.providerAll = providerAll;
    // A row without an updated value gets the current time in the returned record.
    if (user.updated.isEmpty())
        user.updated = now;
    // m_users is keyed by uid, and the entry is replaced on every miss.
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

HttpReply Api::getAuthUser(const User& me)
{
    return HttpReply::json(200, {{QStringLiteral("auth_user"), userJson(me)}});
}

std::optional<QString> Api::accountEmail(const HttpRequest& request, HttpReply& refusal)
{
    const auto body = bodyObject(request.body, refusal);
    if (!body)
        return std::nullopt;
    // The checks run in this order, so a malformed body or address gets 400 even when
    // administration is not configured (503).
    const QString email = normalizedEmail(*body);
    if (email.isEmpty()) {
        refusal = badRequest(QStringLiteral("\"email\" must be an e-mail address"));
        return std::nullopt;
    }
    if (!m_admin.available()) {
        refusal = HttpReply::message(503, QStringLiteral("Account administration is not configured"));
        return std::nullopt;
    }
    return email;
}

QCoro::Task<HttpReply> Api::putUsers(HttpRequest request)
{
    HttpReply refusal;
    const auto email = accountEmail(request, refusal);
    if (!email)
        co_return refusal;
    const auto methods = co_await m_admin.signInMethods(*email);
    // An empty optional means the service gave no answer, reported as 502; an empty list is still
    // a valid answer.
    if (!methods)
        co_return HttpReply::message(502, QStringLiteral("The sign-in service did not answer"));
    co_return HttpReply::json(200, {{QStringLiteral("provider_sign_in"), QJsonArray::fromStringList(*methods)}});
}

QCoro::Task<HttpReply> Api::postUsers(HttpRequest request)
{
    HttpReply refusal;
    const auto email = accountEmail(request, refusal);
    if (!email)
        co_return refusal;
    // The account gets no password: only whoever reads the address's mail can
    // set one, through the reset e-mail the application sends next.
    QPointer<Api> self(this);
    // self turns null if the Api is destroyed while the call is pending, so no member is touched
    // after resuming.
    const auto uid = co_await m_admin.ensureAccount(*email);
    if (!self)
        co_return shuttingDown();
    if (!uid)
        co_return HttpReply::message(502, QStringLiteral("The sign-in service did not answer"));
    const QString now = TextRules::nowIso();
    // An existing row for this uid is left as it is. A new row starts with empty provider lists
    // until ensureUser fills them at the first sign-in.
    m_store.exec(
        QStringLiteral("INSERT INTO users (id, uid, email, admin, provider_sign_in, provider_all, created, updated) "
                       "VALUES (?, ?, ?, 0, '[]', '[]', ?, ?) ON CONFLICT (uid) DO NOTHING"),
        {TextRules::newObjectId(), *uid, *email, now, now});
    // Says nothing about the account beyond its existence.
    co_return HttpReply::message(201, QStringLiteral("Account ready"));
}
