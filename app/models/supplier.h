#pragma once

#include "models/contact_fields.h"

// A person or firm the user buys from; a knife may name its supplier.
class Supplier : public ContactFields
{
public:
    // Throws JsonFormatError on a value of the wrong JSON type.
    static Supplier fromJson(const Json& object);
    // Embedded in a knife's map form.
    using ContactFields::toMap;
};
