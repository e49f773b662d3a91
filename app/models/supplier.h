#pragma once

#include "models/contact_fields.h"
#include "models/offline/contact_data_offline.h"

#include <QCoroTask>

// A person or firm the user buys from; a knife may name its supplier.
class Supplier : public ContactFields
{
public:
    // Throws JsonFormatError on a value of the wrong JSON type.
    static Supplier fromJson(const Json& object);
    // A row of the old local database as a record of the signed-in user; its
    // photo converted as the editors do, left out when it does not decode.
    static QCoro::Task<Supplier> fromSupplierOffline(std::shared_ptr<AuthUsers> authUser, SuppliersDataOffline row);
    // Embedded in a knife's map form.
    using ContactFields::toMap;
};
