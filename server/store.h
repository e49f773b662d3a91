#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

class QSqlQuery;
struct ServerConfig;

class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    StoreError(const std::string& what, bool duplicate) : std::runtime_error(what), m_duplicate(duplicate) {}

    // A write refused because a UNIQUE column already holds the value: what a
    // read-then-write loses to another request (or process) writing between.
    bool duplicate() const { return m_duplicate; }

private:
    bool m_duplicate = false;
};

// The database: one SQLite file in the data folder, or PostgreSQL when a
// connection is configured. Same SQL for both; every value is bound, never
// pasted into the text. Failures throw StoreError.
class Store
{
public:
    Store();
    ~Store();

    bool open(const ServerConfig& config, QString& error);
    void close();
    int schemaVersion();

    QList<QVariantMap> select(const QString& sql, const QVariantList& params = {});
    std::optional<QVariantMap> selectOne(const QString& sql, const QVariantList& params = {});
    // Visits the rows where they are, without a copy per row: for long lists.
    void scan(const QString& sql, const QVariantList& params, const std::function<void(const QSqlQuery&)>& visit);
    // Answers the number of rows changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // `table` and the column names come from the server's own tables, never from a request.
    void insert(const QString& table, const QVariantMap& columns);
    int update(const QString& table, const QVariantMap& columns, const QString& where, const QVariantList& whereParams);

    // How often the user's records (knives, contacts, store, own record) were
    // written: raised in the transaction of every such write, read before an
    // answer is kept or revalidated. Every process shares it.
    qint64 dataVersion(const QString& userId);
    void raiseDataVersion(const QString& userId);

    // Runs `work` in one transaction: all of it or nothing.
    template <class F> auto transaction(F&& work)
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void begin();
    void commit();
    void rollback();
    void migrate(); // PostgreSQL
    void migrateSteps();
    void unlockMigration();
    void run(class QSqlQuery& query, const QString& sql, const QVariantList& params);
    bool attempt(QSqlQuery& query, const QString& sql, const QVariantList& params);
    bool reconnectIfLost();

    QString m_connection;
    bool m_sqlite = true;
    bool m_inTransaction = false;
};
