#pragma once

#include "models/response_api.h"

#include <string_view>

// Decodes a response envelope straight from its JSON text. The text is
// validated and indexed by simdjson, then every record is read from that index
// without building a JSON tree. The rules are those of the records' fromJson:
// a later repeated key replaces an earlier one, a missing key and null are the
// same, a first spelling is read unless missing or null, and a value of the
// wrong type throws JsonFormatError naming its key, the first one in fromJson's
// reading order. A fault inside an element of a record list ("knifes",
// "clients", ...) is named before any other member's, the first in text order.
// Text simdjson refuses goes through nlohmann's parser, which reports text that
// is not JSON and rewrites JSON beyond simdjson's limits (nesting over 1024
// levels, integers beyond 64 bits) for simdjson to read.
class EnvelopeReader
{
public:
    // Throws Json::parse_error on text that is not JSON and JsonFormatError as
    // ResponseAPI::fromJson does.
    static ResponseAPI read(std::string_view text);
};
