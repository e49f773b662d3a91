#pragma once

#include "views/contacts/contact_add_page.h"

// Adds a supplier, or edits the one in the screen arguments. Opened from the
// knife editor to add one on the spot, it hands the stored supplier back.
class SupplierAddPage : public ContactAddPage
{
    Q_OBJECT
public:
    explicit SupplierAddPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

protected:
    ContactPtr newRecord() const override;
    QCoro::Task<std::optional<ResponseAPI>> send(ContactPtr record, bool editing) override;
    void leave(const ResponseAPI& answer) override;
};
