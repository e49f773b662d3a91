#pragma once

#include "answer_cache.h"
#include "http_front.h"
#include "identity.h"
#include "server_config.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QVariantMap>

#include <optional>

class PictureStore;
class SignInAdmin;
class Store;

// Every request of the backend contract, the public pictures and the public
// catalogue. A signed-in user reaches only their own records.
class Api : public QObject
{
    Q_OBJECT
public:
    Api(ServerConfig config, Store& store, PictureStore& pictures, TokenVerifier& verifier, SignInAdmin& admin,
        QObject* parent = nullptr);

    QCoro::Task<HttpReply> handle(HttpRequest request);

    // Removes stored pictures that no record names (after an interrupted write).
    int sweepPictures();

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
    enum class Book { Clients, Suppliers };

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

    QCoro::Task<HttpReply> route(HttpRequest request);
    QCoro::Task<std::optional<User>> caller(const HttpRequest& request);
    User ensureUser(const Identity& identity);

    // Users
    HttpReply getAuthUser(const User& me, const QString& uid);
    QCoro::Task<HttpReply> postUsers(HttpRequest request);
    QCoro::Task<HttpReply> putUsers(HttpRequest request);
    // Requests without identity are few per address and hour.
    bool withinLimit(const QString& kind, const QString& peer, int perHour);
    // Knives
    HttpReply getKnives(const User& me, const QString& userId);
    QCoro::Task<HttpReply> writeKnife(User me, QString userId, HttpRequest request, bool create);
    HttpReply storeKnife(const User& me, const ReadBody& read, bool create);
    HttpReply deleteKnife(const User& me, const QString& userId, const HttpRequest& request);
    HttpReply publishKnife(const User& me, const QString& knifeId, const HttpRequest& request, bool publish);
    HttpReply getClassifications();
    // Clients and suppliers
    HttpReply getContacts(const User& me, Book book, const QString& userId);
    QCoro::Task<HttpReply> writeContact(User me, Book book, QString userId, HttpRequest request, bool create);
    HttpReply storeContact(const User& me, Book book, const ReadBody& read, bool create);
    HttpReply deleteContact(const User& me, Book book, const QString& userId, const HttpRequest& request);
    // Store profile
    HttpReply getStoreProfile(const User& me);
    HttpReply writeStoreProfile(const User& me, const HttpRequest& request, bool create);
    QCoro::Task<HttpReply> putStoreImage(User me, QString which, HttpRequest request);
    HttpReply storeImage(const User& me, const QString& which, const ReadBody& read);
    HttpReply checkSlug(const User& me, const QString& slug);
    // Documents and public pages
    QCoro::Task<HttpReply> generatePdf(HttpRequest request);
    QFuture<HttpReply> renderOnWorker(const QByteArray& body);
    HttpReply getPicture(const QString& name);
    HttpReply catalogue(const QStringList& rest);

    // JSON forms
    QJsonObject userJson(const User& user) const;
    QJsonObject knifeJson(const QVariantMap& row, const QJsonObject& owner,
                          const QHash<QString, QJsonObject>& suppliers) const;
    QJsonObject contactJson(const QVariantMap& row, const QJsonObject& owner) const;
    QJsonObject storeJson(const QVariantMap& row) const;
    QJsonArray classificationsJson();
    QString pictureUrl(const QString& name) const;
    QJsonValue pictureValue(const QVariant& name) const;

    std::optional<QVariantMap> ownKnife(const User& me, const QString& id);
    std::optional<QVariantMap> storeOf(const QString& userId);
    void forgetKnifeList(const QString& userId) { m_knifeLists.remove(userId); }
    // The address a request is counted under for the per-address limits.
    QString clientAddress(const HttpRequest& request) const;

    ServerConfig m_config;
    Store& m_store;
    PictureStore& m_pictures;
    TokenVerifier& m_verifier;
    SignInAdmin& m_admin;
    QHash<QString, User> m_users;                   // by uid
    AnswerCache m_knifeLists;                       // answered lists by user id, until a change
    QThreadPool m_workers;                          // picture decoding and PDF rendering, off the event loop
    QHash<QString, QList<qint64>> m_recentRequests; // kind and address -> times (ms)
    QJsonArray m_classifications;
    QHash<QString, QJsonObject> m_classificationsById;
    QStringList m_cataloguePrefix; // path of the catalogue base URL, when served here
};
