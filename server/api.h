#pragma once

#include "http_front.h"
#include "identity.h"
#include "server_config.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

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
    HttpReply writeKnife(const User& me, const QString& userId, const HttpRequest& request, bool create);
    HttpReply deleteKnife(const User& me, const QString& userId, const HttpRequest& request);
    HttpReply publishKnife(const User& me, const QString& knifeId, const HttpRequest& request, bool publish);
    HttpReply getClassifications();
    // Clients and suppliers
    HttpReply getContacts(const User& me, Book book, const QString& userId);
    HttpReply writeContact(const User& me, Book book, const QString& userId, const HttpRequest& request, bool create);
    HttpReply deleteContact(const User& me, Book book, const QString& userId, const HttpRequest& request);
    // Store profile
    HttpReply getStoreProfile(const User& me);
    HttpReply writeStoreProfile(const User& me, const HttpRequest& request, bool create);
    HttpReply putStoreImage(const User& me, const QString& which, const HttpRequest& request);
    HttpReply checkSlug(const User& me, const QString& slug);
    // Documents and public pages
    HttpReply generatePdf(const HttpRequest& request);
    HttpReply getPicture(const QString& name);
    HttpReply catalogue(const QStringList& rest);

    // JSON forms
    QJsonObject userJson(const User& user) const;
    QJsonObject knifeJson(const QVariantMap& row, const QJsonObject& owner, const QHash<QString, QJsonObject>& suppliers) const;
    QJsonObject contactJson(const QVariantMap& row, const QJsonObject& owner) const;
    QJsonObject storeJson(const QVariantMap& row) const;
    QJsonArray classificationsJson();
    QString pictureUrl(const QString& name) const;
    QJsonValue pictureValue(const QVariant& name) const;

    std::optional<QVariantMap> ownKnife(const User& me, const QString& id);
    std::optional<QVariantMap> storeOf(const QString& userId);
    void forgetKnifeList(const QString& userId) { m_knifeLists.remove(userId); }

    ServerConfig m_config;
    Store& m_store;
    PictureStore& m_pictures;
    TokenVerifier& m_verifier;
    SignInAdmin& m_admin;
    QHash<QString, User> m_users;            // by uid
    QHash<QString, QByteArray> m_knifeLists; // answered lists by user id, until a change
    QHash<QString, QList<qint64>> m_recentRequests; // kind and address -> times (ms)
    QJsonArray m_classifications;
    QHash<QString, QJsonObject> m_classificationsById;
    QStringList m_cataloguePrefix;           // path of the catalogue base URL, when served here
};
