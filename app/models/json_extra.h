#pragma once

#include "models/json_support.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Reading and debugging helpers for nested records, on top of json_support.
namespace json {

// The "$oid" of the identifier object under `key`; absent when missing or null.
std::optional<QString> optObjectId(const Json& object, const char* key);
// The canonical date-time text of the date object under `key`; absent when missing or null.
std::optional<QString> optDate(const Json& object, const char* key);
// An array of any values, each kept in its text form.
std::optional<QStringList> optTextList(const Json& object, const char* key);

// The record under `key` read by its fromJson; null when missing or null.
template <class Record> std::shared_ptr<Record> optRecord(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return nullptr;
    return std::make_shared<Record>(Record::fromJson(asObject(*value, key)));
}

// An array of objects under `key`, each read by the record's fromJson in array order.
template <class Record> std::optional<QList<std::shared_ptr<Record>>> optRecordList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    QList<std::shared_ptr<Record>> list;
    list.reserve(qsizetype(asArray(*value, key).size()));
    for (const Json& element : *value)
        list.append(std::make_shared<Record>(Record::fromJson(asObject(element, key))));
    return list;
}

// Debugging text of nested records: "null" when absent, lists as "[a, b]".
template <class Record> QString debugText(const std::shared_ptr<Record>& record)
{
    return record ? record->toString() : QStringLiteral("null");
}

template <class Record> QString debugText(const std::optional<std::shared_ptr<Record>>& record)
{
    return record ? debugText(*record) : QStringLiteral("null");
}

template <class Record> QString debugText(const std::optional<QList<Record>>& list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList parts;
    parts.reserve(list->size());
    for (const Record& record : *list) {
        if constexpr (requires { record->toString(); })
            parts << debugText(record);
        else
            parts << record.toString();
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The identifier of a nested record as sent in request bodies, or null.
template <class Record> Json idOrNull(const std::shared_ptr<Record>& record)
{
    return record ? fromOpt(record->id) : Json(nullptr);
}

} // namespace json
