#include "models/json_extra.h"

#include "models/date_mongo.h"
#include "models/object_id_mongo.h"

namespace json {

std::optional<QString> optObjectId(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? ObjectIdMongo::fromJson(asObject(*value, key)).oid : std::nullopt;
}

std::optional<QString> optDate(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? DateMongo::fromJson(asObject(*value, key)).date : std::nullopt;
}

std::optional<QStringList> optTextList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(asArray(*value, key).size()));
    for (const Json& element : *value)
        list << textOf(element);
    return list;
}

} // namespace json
