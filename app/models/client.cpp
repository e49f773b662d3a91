#include "models/client.h"

Client Client::fromJson(const Json& object)
{
    Client client;
    client.readJson(object);
    return client;
}
