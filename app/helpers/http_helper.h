#pragma once

#include "models/json_support.h"
#include "models/response_api.h"

#include <QCoroTask>
#include <QByteArray>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The one gate to the REST server: attaches the signed-in user's identity
// token, sends JSON, accepts only 200 and 201 and decodes the envelope.
// Any other status, a transport failure or a time-out gives nothing; a
// success body that is not a JSON envelope of the right shape throws.
class HttpHelper
{
public:
    using Headers = QMap<QString, QString>;
    using Timeout = std::chrono::milliseconds;

    // A server that never answers must not leave the screen waiting forever.
    static constexpr Timeout jsonTimeout{60000};
    // Bodies that carry pictures take longer on slow uplinks.
    static constexpr Timeout uploadTimeout{180000};

    // With `headers` given exactly that map is sent (an empty map: no identity).
    static QCoro::Task<std::optional<ResponseAPI>> get(QString url, std::optional<Headers> headers = std::nullopt,
                                                       Timeout timeout = jsonTimeout);
    static QCoro::Task<std::optional<ResponseAPI>> post(QString url, std::optional<Json> data = std::nullopt,
                                                        Timeout timeout = jsonTimeout);
    static QCoro::Task<std::optional<ResponseAPI>> put(QString url, std::optional<Json> data = std::nullopt,
                                                       std::optional<Headers> headers = std::nullopt,
                                                       Timeout timeout = jsonTimeout);
    static QCoro::Task<std::optional<ResponseAPI>> delete_(QString url, Json data, Timeout timeout = jsonTimeout);

    // What a raw call got back.
    struct RawReply
    {
        int status = 0; // 0 without an answer
        // False when the transfer failed or was cut short (a reset, the time
        // limit), whatever the status said.
        bool complete = false;
        QByteArray body;

        bool ok() const { return complete && status == 200; }
    };

    // A request outside the REST envelope (a PDF, a picture, a public service,
    // a provider's endpoint): exactly `headers` are sent, no identity is added,
    // and the time limit bounds the whole request. A network failure is an
    // answer without `complete`, never an exception.
    static QCoro::Task<RawReply> raw(QByteArray verb, QString url, QByteArray body = {}, Headers headers = {},
                                     Timeout timeout = jsonTimeout);

    // Keeps answers on disk for `uid`, in a folder of that user's own, so a
    // list unchanged since the last visit comes back as a 304 instead of its
    // whole text; without a user (signed out) the folder in use is emptied.
    static void keepAnswersFor(std::optional<QString> uid);

    // The one network client of the application: the gate, raw calls, the
    // sign-in service and the providers' flows share its connections. Never
    // destroyed, so no reply in flight outlives it.
    static QNetworkAccessManager& client();
};
