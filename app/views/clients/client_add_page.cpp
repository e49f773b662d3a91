/*
 * Connects the shared contact editor to clients. The constructor chooses the client twin's keys
 * and the client to edit, and the three hooks create an empty Client, send it through
 * ClientService and return home after a save.
 */
#include "views/clients/client_add_page.h"

#include "models/client.h"
#include "router/navigator.h"
#include "services/client_service.h"

ClientAddPage::ClientAddPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactAddPage({ContactForm::Twin::Client, QStringLiteral("ClientAddPage"), QStringLiteral("clientEdit"),
                      QStringLiteral("clientAdd"), true, QStringLiteral("Erro: "), true},
                     arguments ? arguments->client : nullptr, arguments, parent)
{
}

ContactPtr ClientAddPage::newRecord() const
{
    return std::make_shared<Client>();
}

QCoro::Task<std::optional<ResponseAPI>> ClientAddPage::send(ContactPtr record, bool editing)
{
    auto client = std::static_pointer_cast<Client>(record);
    return editing ? ClientService::put(client) : ClientService::post(client);
}

void ClientAddPage::leave(const ResponseAPI&)
{
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    // Home opens on its first tab, and the client is cleared from the shared arguments before they
    // are handed on.
    arguments()->tabIndex = 0;
    arguments()->client.reset();
    navigator->replaceAll(QStringLiteral("/home"), arguments());
}
