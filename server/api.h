#pragma once

#include "answer_cache.h"
#include "http_front.h"
#include "identity.h"
#include "records.h"
#include "route_table.h"
#include "server_config.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QVariantMap>

#include <functional>
#include <optional>

class PictureStore;
class SignInAdmin;
class Store;

// Every request of the backend contract, the public pictures and the public
// catalogue. A signed-in user reaches only their own records. Each resource
// (api_users.cpp, api_knives.cpp, ...) adds its rows to one route table.
class Api : public QObject
{
    Q_OBJECT
public:
    Api(ServerConfig config, Store& store, PictureStore& pictures, TokenVerifier& verifier, SignInAdmin& admin,
        QObject* parent = nullptr);
    ~Api() override;

    QCoro::Task<HttpReply> handle(HttpRequest request);

    // Removes stored pictures that no record names (after an interrupted
    // write) and queues the smaller copies the others lack.
    int sweepPictures();

    // From now on the health probe answers 503, so that a load balancer sends
    // this process no new work while it finishes what it has.
    void startDraining() { m_draining = true; }

    enum class Book { Clients, Suppliers };

private:
    struct User
    {
        QString id;
        QString uid;
        QString email;
        QStringList providers;
        QJsonArray providerAll;
        bool admin = false;
        QString created;
        QString updated;
    };

    // A request body read on a worker, with the pictures it carries already
    // decoded and checked (by member name, "photos/<index>" for a list).
    struct Picture
    {
        std::optional<QByteArray> jpeg;
        QString error;
    };
    struct ReadBody
    {
        std::optional<QJsonObject> object;
        HttpReply refusal;
        QHash<QString, Picture> pictures;
    };
    QFuture<ReadBody> readOnWorker(const QByteArray& body, const QStringList& pictureMembers);
    // The picture a worker decoded for `key` (decoded here if none did).
    static std::optional<QByteArray> pictureOf(const ReadBody& read, const QString& key, const QString& text,
                                               QString& error);

    // What a route's handler gets: the request, the path's arguments and,
    // behind sign-in, the caller.
    struct Call
    {
        HttpRequest request;
        QStringList args;
        User me;
    };
    struct Endpoint
    {
        std::function<QCoro::Task<HttpReply>(Call)> run;
        int perHour = 0; // requests per address and hour, when limited

        // A handler that answers without waiting.
        static Endpoint answer(std::function<HttpReply(const Call&)> handler);
    };
    void addPublicRoutes();
    void addUserRoutes();
    void addKnifeRoutes();
    void addContactRoutes();
    void addStoreRoutes();
    void addPdfRoutes();

    QCoro::Task<HttpReply> route(HttpRequest request);
    QCoro::Task<std::optional<User>> caller(const HttpRequest& request);
    User ensureUser(const Identity& identity);
    // Reads the body on a worker, then stores what it says at once.
    QCoro::Task<HttpReply> readThenStore(QByteArray body, QStringList pictureMembers,
                                         std::function<HttpReply(const ReadBody&)> store);
    // The caller's record of `table` by id, if it is theirs.
    std::optional<QVariantMap> ownRecord(const QString& table, const User& me, const QString& id);
    // The caller's record the body names by "id": a bad id is 400, another's is 404.
    std::optional<QVariantMap> ownRecordNamed(const QJsonObject& body, const QString& table, const User& me,
                                              const QString& missing, HttpReply& refusal);
    // What a create or an update asks of the caller's record of `table`: the
    // record it changes (none when creating) and the columns of its plain keys.
    struct Change
    {
        QJsonObject body;
        std::optional<QVariantMap> old;
        QVariantMap columns;
    };
    std::optional<Change> readChange(const User& me, const ReadBody& read, bool create, const QString& table,
                                     const QList<Records::Field>& fields, const QString& missing, HttpReply& refusal);
    // Writes a change; a new record gets its id, owner and creation time. Answers the record's id.
    QString writeChange(const User& me, const QString& table, Change& change, const QString& now);
    // Deletes the caller's record the body names; `gone` cleans up after it.
    HttpReply deleteOwnRecord(const User& me, const HttpRequest& request, const QString& table, const QString& missing,
                              const QString& done, const std::function<void(const QVariantMap&)>& gone);

    // Users
    HttpReply getAuthUser(const User& me);
    QCoro::Task<HttpReply> postUsers(HttpRequest request);
    QCoro::Task<HttpReply> putUsers(HttpRequest request);
    // The e-mail address a pre-sign-in request names, or the answer refusing it.
    std::optional<QString> accountEmail(const HttpRequest& request, HttpReply& refusal);
    // Requests without identity are few per address and hour.
    bool withinLimit(const QString& kind, const QString& peer, int perHour);
    // Knives
    QCoro::Task<HttpReply> getKnives(User me, HttpRequest request);
    // The list answer's text, written from the rows; `owner` is the caller's record as JSON.
    QByteArray knifeListText(const User& me, const QByteArray& owner);
    // Names one text of the list: its owner's data version and everything else it shows.
    QByteArray knifeListTag(qint64 version, const QByteArray& owner);
    HttpReply storeKnife(const User& me, const ReadBody& read, bool create);
    HttpReply publishKnife(const User& me, const QString& knifeId, const HttpRequest& request, bool publish);
    HttpReply knifeAnswer(const User& me, const QString& knifeId, int status, const QString& message);
    HttpReply getClassifications();
    // Clients and suppliers
    HttpReply getContacts(const User& me, Book book);
    HttpReply storeContact(const User& me, Book book, const ReadBody& read, bool create);
    // Store profile
    HttpReply getStoreProfile(const User& me);
    HttpReply writeStoreProfile(const User& me, const HttpRequest& request, bool create);
    HttpReply storeImage(const User& me, const QString& which, const ReadBody& read);
    HttpReply storeAnswer(const User& me, int status, const QString& message);
    HttpReply checkSlug(const User& me, const QString& slug);
    // Documents and public pages
    QCoro::Task<HttpReply> generatePdf(HttpRequest request);
    QFuture<HttpReply> renderOnWorker(const QByteArray& body);
    HttpReply getPicture(const QString& name);
    HttpReply health();
    HttpReply catalogue(const QStringList& rest, const HttpRequest& request);
    HttpReply siteMap(const HttpRequest& request);

    // JSON forms
    QJsonObject userJson(const User& user) const;
    QJsonObject knifeJson(const QVariantMap& row, const QJsonObject& owner,
                          const QHash<QString, QJsonObject>& suppliers) const;
    QJsonObject contactJson(const QVariantMap& row, const QJsonObject& owner) const;
    QJsonObject storeJson(const QVariantMap& row) const;
    QJsonArray classificationsJson();
    QString pictureUrl(const QString& name) const;
    QJsonValue pictureValue(const QVariant& name) const;

    std::optional<QVariantMap> storeOf(const QString& userId);
    void forgetKnifeList(const QString& userId);
    // Signed-in reads get a tag and answer 304 to it; bodies go out compressed where the client accepts it.
    static HttpReply tagged(HttpReply reply, const QByteArray& ifNoneMatch);
    QCoro::Task<HttpReply> encoded(HttpReply reply, bool gzipAccepted);
    QFuture<QByteArray> gzipOnWorker(const QByteArray& body);
    // The address a request is counted under for the per-address limits.
    QString clientAddress(const HttpRequest& request) const;

    ServerConfig m_config;
    Store& m_store;
    PictureStore& m_pictures;
    TokenVerifier& m_verifier;
    SignInAdmin& m_admin;
    RouteTable<Endpoint> m_routes;
    QHash<QString, User> m_users;               // by uid
    AnswerCache m_knifeLists;                   // answered lists by user id and tag, plain and gzipped
    QHash<QString, QByteArray> m_knifeListTags; // user id -> tag of the list kept
    QByteArray m_knifeListSalt;
    QThreadPool m_workers;         // picture decoding and PDF rendering, off the event loop
    qint64 m_limitsSweptHour = -1; // counts of hours before the last one are removed once an hour
    QJsonArray m_classifications;
    QHash<QString, QJsonObject> m_classificationsById;
    QStringList m_cataloguePrefix; // path of the catalogue base URL, when served here
    bool m_draining = false;
    bool m_databaseFailing = false; // as the last health probe found it, so a failure is logged once
};
