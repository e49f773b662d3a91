#pragma once

#include "models/supplier.h"
#include "services/contact_service.h"

// The signed-in user's suppliers on the server.
class SupplierService : public ContactService<Supplier>
{
public:
    static QCoro::Task<QList<std::shared_ptr<Supplier>>> getSuppliers(std::shared_ptr<AuthUsers> user)
    {
        return getAll(std::move(user));
    }
};
