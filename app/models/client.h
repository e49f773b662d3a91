#pragma once

#include "models/contact_fields.h"

// A person or firm the user sells to.
class Client : public ContactFields
{
public:
    // Throws JsonFormatError on a value of the wrong JSON type.
    static Client fromJson(const Json& object);
};
