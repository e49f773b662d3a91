#pragma once

// Common ground of the client and supplier screen tests: contacts as the
// server lists them.

#include "models/json_support.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ContactRow
{
    QString id;
    QString firstName;
    QString lastName;
    QString email;
    QString documentNumber;
    QString city;
    QString photo; // URL
};

// The envelope of a list: {"clients": [...]} or {"suppliers": [...]}.
inline QByteArray listBody(const char* key, const QList<ContactRow>& rows)
{
    Json list = Json::array();
    for (const ContactRow& row : rows) {
        Json c = Json::object();
        c["_id"] = {{"$oid", row.id.toStdString()}};
        c["auth_user"] = {{"_id", {{"$oid", "u1"}}}, {"uid", "uid-123"}};
        const auto put = [&c](const char* name, const QString& value) {
            if (!value.isNull())
                c[name] = value.toStdString();
        };
        put("firstName", row.firstName);
        put("lastName", row.lastName);
        put("email", row.email);
        put("documentNumber", row.documentNumber);
        put("city", row.city);
        put("photo", row.photo);
        list.push_back(c);
    }
    return QByteArray::fromStdString(Json{{key, list}}.dump());
}
