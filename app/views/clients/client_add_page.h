#pragma once

#include "views/contacts/contact_add_page.h"

// Adds a client, or edits the one in the screen arguments.
class ClientAddPage : public ContactAddPage
{
    Q_OBJECT
public:
    explicit ClientAddPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

protected:
    ContactPtr newRecord() const override;
    QCoro::Task<std::optional<ResponseAPI>> send(ContactPtr record, bool editing) override;
    void leave(const ResponseAPI& answer) override;
};
