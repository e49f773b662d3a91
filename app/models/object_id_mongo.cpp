#include "models/object_id_mongo.h"

ObjectIdMongo ObjectIdMongo::fromJson(const Json& object)
{
    return ObjectIdMongo{json::optString(object, "$oid")};
}
