#include "models/client.h"

Client Client::fromJson(const Json& object)
{
    Client client;
    client.readJson(object);
    return client;
}

QCoro::Task<Client> Client::fromClientOffline(std::shared_ptr<AuthUsers> authUser, ClientsDataOffline row)
{
    Client record;
    row.copyFieldsTo(record, std::move(authUser));
    record.photo = co_await ContactDataOffline::photoBase64(std::move(row.foto));
    co_return record;
}
