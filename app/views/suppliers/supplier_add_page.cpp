#include "views/suppliers/supplier_add_page.h"

#include "models/supplier.h"
#include "router/navigator.h"
#include "services/supplier_service.h"

SupplierAddPage::SupplierAddPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactAddPage({ContactForm::Twin::Supplier, QStringLiteral("SupplierAddPage"), QStringLiteral("editSupplier"),
                      QStringLiteral("addSupplier"), false, QStringLiteral("ERROR: "), false},
                     arguments ? arguments->supplier : nullptr, arguments, parent)
{
}

ContactPtr SupplierAddPage::newRecord() const
{
    return std::make_shared<Supplier>();
}

QCoro::Task<std::optional<ResponseAPI>> SupplierAddPage::send(ContactPtr record, bool editing)
{
    auto supplier = std::static_pointer_cast<Supplier>(record);
    return editing ? SupplierService::put(supplier) : SupplierService::post(supplier);
}

void SupplierAddPage::leave(const ResponseAPI& answer)
{
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    arguments()->tabIndex = 2;
    if (arguments()->isEdit.value_or(false)) {
        arguments()->supplier.reset();
        navigator->replaceAll(QStringLiteral("/home"), arguments());
        return;
    }
    // Back to whoever opened the editor (the knife editor selects it).
    arguments()->supplier = answer.supplier.value_or(nullptr);
    navigator->pop(arguments());
}
