#include "models/classification.h"

#include "models/json_extra.h"

Classification Classification::fromJson(const Json& object)
{
    Classification c;
    c.id = json::optObjectId(object, "_id");
    c.name = json::optString(object, "name");
    c.acronym = json::optString(object, "acronym");
    c.description = json::optString(object, "description");
    c.created = json::optDate(object, "created");
    c.updated = json::optDate(object, "updated");
    return c;
}

Json Classification::toMap() const
{
    Json map = Json::object();
    map["_id"] = json::fromOpt(id);
    map["name"] = json::fromOpt(name);
    map["acronym"] = json::fromOpt(acronym);
    map["description"] = json::fromOpt(description);
    map["created"] = json::fromOpt(created);
    map["updated"] = json::fromOpt(updated);
    return map;
}

QString Classification::toString() const
{
    return QStringLiteral("{id: ") + json::debugText(id) + QStringLiteral(", name: ") + json::debugText(name) +
           QStringLiteral(", acronym: ") + json::debugText(acronym) + QStringLiteral(", description: ") +
           json::debugText(description) + QStringLiteral(", created: ") + json::debugText(created) +
           QStringLiteral(", updated: ") + json::debugText(updated) + QLatin1Char('}');
}
