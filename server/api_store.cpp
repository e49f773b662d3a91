/*
 * Lets a signed-in user create, read and change their single store profile, replace its logo or
 * banner, and ask whether a slug is free. Writes pass the body through Records::read against the
 * store field table. They then run a transaction that also raises the user's data version, and
 * storeAnswer rereads the row so each write answers with what was stored. Slug ownership is
 * checked before writing and again after a duplicate-key failure, since a concurrent request may
 * take the slug or create the profile in between. Picture uploads keep the new file only once the
 * database update commits, through PendingPictures, and then remove the replaced file.
 */
#include "api.h"

#include "api_parts.h"
#include "picture_store.h"
#include "records.h"
#include "store.h"
#include "text_rules.h"

using namespace ApiParts;
using Records::Kind;

namespace {

const QString kStoreProfiles = QStringLiteral("store_profiles");

} // namespace

void Api::addStoreRoutes()
{
    m_routes.add("POST", QStringLiteral("store-profile"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) { return writeStoreProfile(call.me, call.request, true); }));
    m_routes.add("GET", QStringLiteral("store-profile/me"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) { return getStoreProfile(call.me); }));
    m_routes.add(
        "PUT", QStringLiteral("store-profile/me"), Access::SignedIn,
        Endpoint::answer([this](const Call& call) { return writeStoreProfile(call.me, call.request, false); }));
    // readThenStore reads the body before storeImage runs. which is the matched segment, "logo" or
    // "banner" as the pattern lists, and serves as both the JSON key and the column name.
    m_routes.add("PUT", QStringLiteral("store-profile/image/<logo|banner>"), Access::SignedIn, {[this](Call call) {
                     const QString which = call.args.at(0);
                     return readThenStore(
                         call.request.body, {which},
                         [this, me = call.me, which](const ReadBody& read) { return storeImage(me, which, read); });
                 }});
    m_routes.add("GET", QStringLiteral("store-profile/slug/<>/available"), Access::SignedIn,
                 Endpoint::answer([this](const Call& call) { return checkSlug(call.me, call.args.at(0)); }));
}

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
    // A user without a profile gets 200 with storeProfile null, not 404.
    return HttpReply::json(200, {{QStringLiteral("storeProfile"), row ? QJsonValue(storeJson(*row)) : QJsonValue()}});
}

HttpReply Api::writeStoreProfile(const User& me, const HttpRequest& request, bool create)
{
    HttpReply refusal;
    const auto body = bodyObject(request.body, refusal);
    if (!body)
        return refusal;
    const auto old = storeOf(me.id);
    // PUT needs an existing profile, while POST works whether or not one exists.
    if (!create && !old)
        return notFound(QStringLiteral("No store profile yet"));
    QVariantMap columns;
    QString error;
    // "logo" and "banner" change only through their own requests.
    if (!Records::read(*body, Records::storeFields(), columns, error))
        return badRequest(error);
    // An empty slug is stored as null. A non-empty one must pass TextRules::isSlug and be either
    // unowned or already this user's; a slug owned by someone else is 409.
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
    bool activeByDefault = false;
    if (!old) {
        columns[QStringLiteral("id")] = TextRules::newObjectId();
        columns[QStringLiteral("user_id")] = me.id;
        columns[QStringLiteral("created")] = now;
        // A new profile is inactive unless the body sets is_active. activeByDefault remembers that
        // this 0 was filled in here, so that a retry as an update does not switch off the profile
        // the other request made.
        activeByDefault = !columns.contains(QStringLiteral("is_active"));
        if (activeByDefault)
            columns[QStringLiteral("is_active")] = 0;
    }
    const auto write = [&](bool exists) {
        m_store.transaction([&] {
            if (exists)
                m_store.update(kStoreProfiles, columns, QStringLiteral("user_id = ?"), {me.id});
            else
                m_store.insert(kStoreProfiles, columns);
            m_store.raiseDataVersion(me.id);
        });
    };
    try {
        write(old.has_value());
    } catch (const StoreError& e) {
        // Only duplicate-key failures are handled; any other StoreError goes up unchanged.
        if (!e.duplicate())
            throw;
        // Another request (of this process or another) wrote between the
        // check above and this write: the slug went to someone else, or the
        // user's own profile was just made.
        const QString slug = text(columns.value(QStringLiteral("slug")));
        const auto owner = slug.isEmpty() ? std::nullopt
                                          : m_store.selectOne(QStringLiteral("SELECT user_id FROM store_profiles "
                                                                             "WHERE slug = ?"),
                                                              {slug});
        // Rechecking the slug tells apart a slug taken meanwhile, which is 409, from the user's
        // own profile being created meanwhile.
        if (owner && owner->value(QStringLiteral("user_id")).toString() != me.id)
            return HttpReply::message(409, QStringLiteral("The slug is taken"));
        // If the profile existed before, or still does not exist, the duplicate was no race on
        // creation, and it is rethrown.
        if (old || !storeOf(me.id))
            throw;
        // The insert becomes an update: creation-only columns are dropped, so the other request's
        // id, owner and creation time stay.
        for (const char* column : {"id", "user_id", "created"})
            columns.remove(QLatin1String(column));
        if (activeByDefault)
            columns.remove(QStringLiteral("is_active"));
        write(true);
    }
    // The answer is 201 whenever no profile existed at the start, even when the retry ended as an
    // update.
    return storeAnswer(me, old ? 200 : 201, QStringLiteral("Store profile saved"));
}

HttpReply Api::storeAnswer(const User& me, int status, const QString& message)
{
    const auto row = storeOf(me.id);
    return HttpReply::json(status,
                           {{QStringLiteral("message"), message}, {QStringLiteral("storeProfile"), storeJson(*row)}});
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
    // A null value clears the picture: name stays empty and the column becomes null. A missing key
    // reads as undefined, which is not null, and is refused as not a text.
    if (!value.isNull()) {
        if (!value.isString())
            return badRequest(QStringLiteral("\"%1\" must be a Base64 JPEG text").arg(which));
        QString error;
        const auto jpeg = pictureOf(read, which, value.toString(), error);
        if (!jpeg)
            return badRequest(QStringLiteral("\"%1\": ").arg(which) + error);
        // The file is saved before the transaction. If the update throws, pending's destructor
        // removes it again, because kept is still false.
        name = m_pictures.save(*jpeg);
        pending.written << name;
    }
    m_store.transaction([&] {
        m_store.update(kStoreProfiles,
                       {{which, name.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(name)},
                        {QStringLiteral("updated"), TextRules::nowIso()}},
                       QStringLiteral("user_id = ?"), {me.id});
        m_store.raiseDataVersion(me.id);
    });
    // The new file is marked kept only after the commit, and only then is the previous file
    // removed.
    pending.kept = true;
    m_pictures.remove(text(old->value(which)));
    return storeAnswer(me, 200, QStringLiteral("Picture saved"));
}

HttpReply Api::checkSlug(const User& me, const QString& slug)
{
    // The candidate is normalized and cut to 80 characters before the lookup, and the answer
    // returns that form so the client sees what would be stored.
    const QString wanted = TextRules::slugify(slug).left(80);
    if (wanted.isEmpty())
        return HttpReply::json(200, {{QStringLiteral("available"), false}});
    const auto owner = m_store.selectOne(QStringLiteral("SELECT user_id FROM store_profiles WHERE slug = ?"), {wanted});
    // A slug this user already owns counts as available.
    const bool available = !owner || owner->value(QStringLiteral("user_id")).toString() == me.id;
    return HttpReply::json(200, {{QStringLiteral("available"), available}, {QStringLiteral("slug"), wanted}});
}
