#pragma once

#include "views/contacts/contact_info_page.h"

// The client of the screen arguments, read-only, with edit and delete.
class ClientInfoPage : public ContactInfoPage
{
    Q_OBJECT
public:
    explicit ClientInfoPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

protected:
    void selectForEdit(ScreenArguments& arguments) const override;
    QCoro::Task<std::optional<ResponseAPI>> remove(ContactPtr contact) override;
};
