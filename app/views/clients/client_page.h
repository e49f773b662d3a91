#pragma once

#include "views/contacts/contact_list_page.h"

// The home screen's first tab: the user's clients.
class ClientPage : public ContactListPage
{
    Q_OBJECT
public:
    explicit ClientPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
};
