#pragma once

#include "views/contacts/contact_info_page.h"

// The supplier of the screen arguments. Opened read-only from a knife's
// detail screen, it offers no actions.
class SupplierInfoPage : public ContactInfoPage
{
    Q_OBJECT
public:
    explicit SupplierInfoPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

protected:
    void selectForEdit(ScreenArguments& arguments) const override;
    QCoro::Task<std::optional<ResponseAPI>> remove(ContactPtr contact) override;
};
