/*
 * Serves the client and supplier address books over HTTP, with one set of GET, POST, PUT and
 * DELETE routes per book that differ only in the table they use. getContacts turns each of the
 * caller's rows into JSON through contactJson. Writes pass through readThenStore into
 * storeContact, which validates with readChange, handles the single photo, writes with writeChange
 * and answers with the re-read row. Any change to suppliers calls forgetKnifeList, since knives
 * carry their supplier.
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

const QString kPhoto = QStringLiteral("photo");

// Any book other than Clients maps to suppliers; the table name is also the route prefix and the
// key of the list reply.
QString tableOf(Api::Book book)
{
    return book == Api::Book::Clients ? QStringLiteral("clients") : QStringLiteral("suppliers");
}

} // namespace

void Api::addContactRoutes()
{
    for (const Book book : {Book::Clients, Book::Suppliers}) {
        const QString path = tableOf(book) + QStringLiteral("/<user-id>");
        m_routes.add("GET", path, Access::SignedIn,
                     Endpoint::answer([this, book](const Call& call) { return getContacts(call.me, book); }));
        // One lambda serves both methods: create is true for POST and false for PUT.
        for (const bool create : {true, false}) {
            m_routes.add(create ? "POST" : "PUT", path, Access::SignedIn, {[this, book, create](Call call) {
                             return readThenStore(call.request.body, {kPhoto},
                                                  [this, book, me = call.me, create](const ReadBody& read) {
                                                      return storeContact(me, book, read, create);
                                                  });
                         }});
        }
        m_routes.add("DELETE", path, Access::SignedIn, Endpoint::answer([this, book](const Call& call) {
                         return deleteOwnRecord(call.me, call.request, tableOf(book),
                                                QStringLiteral("Record not found"), QStringLiteral("Deleted"),
                                                [this, book, &call](const QVariantMap& old) {
                                                    // The photo name comes from the deleted row; text
                                                    // turns a null column into an empty string.
                                                    m_pictures.remove(text(old.value(QStringLiteral("photo"))));
                                                    // Knives show their supplier.
                                                    if (book == Book::Suppliers)
                                                        forgetKnifeList(call.me.id);
                                                });
                     }));
    }
}

// The owner object is passed in, so a list builds it once; each field of Records::contactFields is
// converted by its own kind.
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

HttpReply Api::getContacts(const User& me, Book book)
{
    const QString table = tableOf(book);
    QJsonArray list;
    const QJsonObject owner = userJson(me);
    // Creation order, with id breaking ties between equal timestamps.
    for (const QVariantMap& row :
         m_store.select(QStringLiteral("SELECT * FROM %1 WHERE user_id = ? ORDER BY created, id").arg(table), {me.id}))
        list.append(contactJson(row, owner));
    // The array sits under the table name, e.g. {"clients": [...]}.
    return HttpReply::json(200, {{table, list}});
}

HttpReply Api::storeContact(const User& me, Book book, const ReadBody& read, bool create)
{
    const QString table = tableOf(book);
    const QString single = book == Book::Clients ? QStringLiteral("client") : QStringLiteral("supplier");
    HttpReply refusal;
    // A null result means refusal already holds the reply to send.
    auto change =
        readChange(me, read, create, table, Records::contactFields(), QStringLiteral("Record not found"), refusal);
    if (!change)
        return refusal;
    auto& [body, old, columns] = *change;
    QString error;

    PendingPictures pending{m_pictures, {}};
    // When the body has no photo member on update, the old name is kept and the column is left
    // untouched.
    const QString oldPhoto = old ? text(old->value(QStringLiteral("photo"))) : QString();
    QString photo = oldPhoto;
    // On create the member is read even when absent, so a missing photo gives a null column.
    if (body.contains(QStringLiteral("photo")) || create) {
        const QJsonValue value = body.value(QStringLiteral("photo"));
        if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty())) {
            photo.clear();
        } else if (!value.isString()) {
            return badRequest(QStringLiteral("\"photo\" must be a text"));
        } else if (isUrl(value.toString())) {
            // A URL only keeps the current picture: its last path segment must equal the stored
            // name, e.g. a URL ending in /p1 when the stored name is p1.
            if (oldPhoto.isEmpty() || value.toString().section(QLatin1Char('/'), -1) != oldPhoto)
                return badRequest(QStringLiteral("A photo URL that is not this record's"));
        } else {
            // Other text is decoded as a picture, saved at once and listed in pending.written
            // until pending.kept is set after the write.
            const auto jpeg = pictureOf(read, QStringLiteral("photo"), value.toString(), error);
            if (!jpeg)
                return badRequest(QStringLiteral("\"photo\": ") + error);
            photo = m_pictures.save(*jpeg);
            pending.written << photo;
        }
        columns[QStringLiteral("photo")] = photo.isEmpty() ? Records::nullOf(Kind::Text) : QVariant(photo);
    }

    const QString id = writeChange(me, table, *change, TextRules::nowIso());
    pending.kept = true;
    // The old picture is removed only after the write, and only when it was replaced or cleared.
    if (!oldPhoto.isEmpty() && oldPhoto != photo)
        m_pictures.remove(oldPhoto);
    if (book == Book::Suppliers)
        forgetKnifeList(me.id);
    // The reply shows the row as writeChange stored it, not the request body.
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    return HttpReply::json(create ? 201 : 200,
                           {{QStringLiteral("message"), create ? QStringLiteral("Created") : QStringLiteral("Updated")},
                            {single, contactJson(*row, userJson(me))}});
}
