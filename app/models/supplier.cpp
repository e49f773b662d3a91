#include "models/supplier.h"

Supplier Supplier::fromJson(const Json& object)
{
    Supplier supplier;
    supplier.readJson(object);
    return supplier;
}

QCoro::Task<Supplier> Supplier::fromSupplierOffline(std::shared_ptr<AuthUsers> authUser, SuppliersDataOffline row)
{
    Supplier record;
    row.copyFieldsTo(record, std::move(authUser));
    record.photo = co_await ContactDataOffline::photoBase64(std::move(row.foto));
    co_return record;
}
