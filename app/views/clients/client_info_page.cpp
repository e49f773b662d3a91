/*
 * Specialises the contact details page for clients: its keys and edit route, the client taken from
 * the screen arguments, and deletion through ClientService.
 */
#include "views/clients/client_info_page.h"

#include "models/client.h"
#include "services/client_service.h"

ClientInfoPage::ClientInfoPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactInfoPage({QStringLiteral("ClientInfoPage"), QStringLiteral("clientInfo"), QStringLiteral("/client_add"),
                       QStringLiteral("deleteAllDataIsErased"), true, false},
                      arguments ? arguments->client : nullptr, false, arguments, parent)
{
}

void ClientInfoPage::selectForEdit(ScreenArguments& arguments) const
{
    // Hands the shown contact to the edit route through the shared arguments.
    arguments.client = std::static_pointer_cast<Client>(contact());
}

QCoro::Task<std::optional<ResponseAPI>> ClientInfoPage::remove(ContactPtr contact)
{
    return ClientService::delete_(std::static_pointer_cast<Client>(std::move(contact)));
}
