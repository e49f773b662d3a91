#include "views/suppliers/supplier_info_page.h"

#include "models/supplier.h"
#include "services/supplier_service.h"

SupplierInfoPage::SupplierInfoPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactInfoPage({QStringLiteral("SupplierInfoPage"), QStringLiteral("supplierInfo"),
                       QStringLiteral("/suppliers_add"), QStringLiteral("whenDeletingAllSupplierDataWillBeLost"), false,
                       true},
                      arguments ? arguments->supplier : nullptr, arguments && arguments->readOnly.value_or(false),
                      arguments, parent)
{
}

void SupplierInfoPage::selectForEdit(ScreenArguments& arguments) const
{
    arguments.supplier = std::static_pointer_cast<Supplier>(contact());
}

QCoro::Task<std::optional<ResponseAPI>> SupplierInfoPage::remove(ContactPtr contact)
{
    return SupplierService::delete_(std::static_pointer_cast<Supplier>(std::move(contact)));
}
