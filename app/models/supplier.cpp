#include "models/supplier.h"

Supplier Supplier::fromJson(const Json& object)
{
    Supplier supplier;
    supplier.readJson(object);
    return supplier;
}
