#pragma once

#include "models/client.h"
#include "services/contact_service.h"

// The signed-in user's clients on the server.
class ClientService : public ContactService<Client>
{
public:
    static QCoro::Task<QList<std::shared_ptr<Client>>> getClients(std::shared_ptr<AuthUsers> user)
    {
        return getAll(std::move(user));
    }
};
