/*
 * Implements ContactService once for both clients and suppliers. A Collection trait picks each
 * record type's endpoint and the ResponseAPI member that holds its list. Every call first asks the
 * current SignInSession and returns nothing, without a request, when nobody is signed in. Writes
 * go to the collection URL followed by the record's owner id. Only the Client and Supplier
 * instantiations are emitted here.
 */
#include "services/contact_service.h"

#include "helpers/http_helper.h"
#include "models/client.h"
#include "models/supplier.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

namespace {

// Declared but never defined, so a Record without a specialisation fails to compile.
template <class Record> struct Collection;

template <> struct Collection<Client>
{
    static const QString& url() { return ApiVorakBrovantil::clients(); }
    // A pointer to the ResponseAPI member holding this collection's list; getAll applies it with
    // .*.
    static constexpr auto list = &ResponseAPI::clients;
};

template <> struct Collection<Supplier>
{
    static const QString& url() { return ApiVorakBrovantil::suppliers(); }
    static constexpr auto list = &ResponseAPI::suppliers;
};

bool signedIn()
{
    return SignInSession::current().currentUser().has_value();
}

template <class Record> QString ownerUrl(const std::shared_ptr<Record>& record)
{
    // A record with no authUser, or one without an id, gives an empty owner, so the request goes
    // to the bare collection URL.
    const QString owner = record->authUser ? record->authUser->id.value_or(QString()) : QString();
    return Collection<Record>::url() + owner;
}

} // namespace

template <class Record>
QCoro::Task<std::optional<ResponseAPI>> ContactService<Record>::get(std::shared_ptr<AuthUsers> user)
{
    if (!signedIn())
        co_return std::nullopt;
    // A null user, or one without an id, likewise asks the bare collection URL.
    const QString id = user ? user->id.value_or(QString()) : QString();
    co_return co_await HttpHelper::get(Collection<Record>::url() + id);
}

template <class Record>
QCoro::Task<QList<std::shared_ptr<Record>>> ContactService<Record>::getAll(std::shared_ptr<AuthUsers> user)
{
    const auto envelope = co_await get(std::move(user));
    // Returns an empty list both when there was no answer and when the answer lacks this
    // collection's member.
    if (!envelope || !((*envelope).*Collection<Record>::list))
        co_return QList<std::shared_ptr<Record>>();
    co_return *((*envelope).*Collection<Record>::list);
}

template <class Record>
QCoro::Task<std::optional<ResponseAPI>> ContactService<Record>::post(std::shared_ptr<Record> record)
{
    if (!signedIn() || !record)
        co_return std::nullopt;
    // Post and put pass HttpHelper::uploadTimeout; delete_ below passes no timeout.
    co_return co_await HttpHelper::post(ownerUrl(record), record->postBody(), HttpHelper::uploadTimeout);
}

template <class Record>
QCoro::Task<std::optional<ResponseAPI>> ContactService<Record>::put(std::shared_ptr<Record> record)
{
    if (!signedIn() || !record)
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ownerUrl(record), record->putBody(), std::nullopt, HttpHelper::uploadTimeout);
}

template <class Record>
QCoro::Task<std::optional<ResponseAPI>> ContactService<Record>::delete_(std::shared_ptr<Record> record)
{
    if (!signedIn() || !record)
        co_return std::nullopt;
    co_return co_await HttpHelper::delete_(ownerUrl(record), record->deleteBody());
}

template class ContactService<Client>;
template class ContactService<Supplier>;
