#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>

// One city of a state, as the IBGE locality service names it.
class Municipio
{
public:
    std::optional<QString> nome;

    // Reads "nome" (string or null); "id" must be an integer or null and is
    // not kept; other members are ignored. Throws JsonFormatError otherwise.
    static Municipio fromJson(const Json& object);
};
