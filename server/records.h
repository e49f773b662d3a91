#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The server's own description of what clients send and receive: each data
// key of a record with its column and its JSON type.
namespace Records {

enum class Kind { Text, Number, Flag };

struct Field
{
    const char* key;
    const char* column;
    Kind kind;
};

// Plain data keys (pictures, links and server-kept values are handled apart).
const QList<Field>& knifeFields();
const QList<Field>& publicationFields();
const QList<Field>& contactFields();
const QList<Field>& storeFields();

// The keys of `fields` present in `body` into `columns`; a value of the wrong
// JSON type or an overlong text fills `error`. Absent keys are left out.
bool read(const QJsonObject& body, const QList<Field>& fields, QVariantMap& columns, QString& error);

// A stored value as the JSON that clients read.
QJsonValue toJson(const QVariant& value, Kind kind);
QJsonObject objectId(const QString& id);
QJsonValue date(const QVariant& iso);

// Typed SQL nulls, so that every driver knows the column type.
QVariant nullOf(Kind kind);

constexpr int maxTextLength = 20000;

} // namespace Records
