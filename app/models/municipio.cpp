#include "models/municipio.h"

Municipio Municipio::fromJson(const Json& object)
{
    Municipio city;
    city.nome = json::optString(object, "nome");
    if (const Json* id = json::member(object, "id"); id && !id->is_number_integer())
        throw JsonFormatError("id", "an integer", json::typeName(*id));
    return city;
}
