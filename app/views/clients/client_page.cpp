/*
 * Builds the client list tab from the shared contact list page by supplying the client keys, the
 * routes, a loader and a selector.
 */
#include "views/clients/client_page.h"

#include "services/client_service.h"

namespace {

ContactListPage::Twin clientTwin()
{
    return {
        QStringLiteral("client"),
        QStringLiteral("loadingClients"),
        QStringLiteral("clientAddNewClickButton"),
        QStringLiteral("/client_info"),
        QStringLiteral("/client_add"),
        ContactListModel::Subtitle::LabelBlank,
        [](std::shared_ptr<AuthUsers> user) -> QCoro::Task<std::optional<QList<ContactPtr>>> {
            // Loader: no answer from the service gives nullopt, and an answer without a client
            // list gives an empty list.
            const std::optional<ResponseAPI> envelope = co_await ClientService::get(std::move(user));
            if (!envelope)
                co_return std::nullopt;
            co_return asContacts(envelope->clients.value_or(QList<std::shared_ptr<Client>>()));
        },
        [](ScreenArguments& arguments, const ContactPtr& contact) {
            // Selector: stores the tapped contact as the client that ClientInfoPage and
            // ClientAddPage read from the arguments.
            arguments.client = std::static_pointer_cast<Client>(contact);
        },
    };
}

} // namespace

ClientPage::ClientPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : ContactListPage(clientTwin(), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("ClientPage"));
}
