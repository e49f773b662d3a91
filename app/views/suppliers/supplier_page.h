#pragma once

#include "views/contacts/contact_list_page.h"

// The home screen's third tab: the user's suppliers.
class SupplierPage : public ContactListPage
{
    Q_OBJECT
public:
    explicit SupplierPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
};
