#include "views/suppliers/supplier_page.h"

#include "services/supplier_service.h"

namespace {

ContactListPage::Twin supplierTwin()
{
    return {
        QStringLiteral("supplier"),
        QStringLiteral("loadingSuppliers"),
        QStringLiteral("toAddANewSupplierClickTheAddButton"),
        QStringLiteral("/suppliers_info"),
        QStringLiteral("/suppliers_add"),
        ContactListModel::Subtitle::LabelColon,
        [](std::shared_ptr<AuthUsers> user) -> QCoro::Task<std::optional<QList<ContactPtr>>> {
            const std::optional<ResponseAPI> envelope = co_await SupplierService::get(std::move(user));
            if (!envelope)
                co_return std::nullopt;
            co_return asContacts(envelope->suppliers.value_or(QList<std::shared_ptr<Supplier>>()));
        },
        [](ScreenArguments& arguments, const ContactPtr& contact) {
            arguments.supplier = std::static_pointer_cast<Supplier>(contact);
            // Opened from the list, a supplier can be edited and deleted.
            arguments.readOnly = false;
        },
    };
}

} // namespace

SupplierPage::SupplierPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactListPage(supplierTwin(), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("SupplierPage"));
}
