#pragma once

#include "models/offline/contact_data_offline.h"
#include "models/offline/knifes_data_offline.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class QSqlDatabase;

// Why a database file could not be used.
class LocalDatabaseError : public std::runtime_error
{
public:
    enum class Kind {
        NotADatabase, // no SQLite header
        Damaged,      // fails the integrity check, a table is missing or of another kind, a value of another type
        Failed,       // the file could not be opened or written
    };
    LocalDatabaseError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The database file of the earlier, local-only editions, read only to restore
// its contents into the server. All SQLite work runs on one thread of its own
// that holds the connections (a QtSql connection belongs to the thread that
// opened it), so neither the integrity check of a large file nor a photo
// read ever holds up the window. Every connection is opened with SQLite's
// defensive settings: the file comes from outside.
class LocalDatabase
{
public:
    static constexpr int schemaVersion = 9;
    static constexpr int knifePageSize = 50;

    // "vorak_brovantil.db" in the application's database folder.
    static QString databasePath();

    // Opens the shared connection to databasePath() (one per path), creating
    // the tables of a new file and upgrading an older one inside one
    // transaction. Answers the path it opened. Throws LocalDatabaseError.
    static QCoro::Task<QString> recuperarBancoDados();
    // Closes the shared connection, so that its file can be replaced.
    static QCoro::Task<> close();

    // Knives 50 rows at a time, without their photos. A failed query or a value
    // of another type than its field fails the whole read (LocalDatabaseError::Damaged).
    static QCoro::Task<QList<KnifesDataOffline>> readKnifes();
    static QCoro::Task<QList<SuppliersDataOffline>> readSuppliers();
    static QCoro::Task<QList<ClientsDataOffline>> readClients();
    // foto1 to foto4 of a knife, each read on its own; a photo that cannot be
    // read is logged and gives nothing.
    static QCoro::Task<QList<std::optional<QByteArray>>> loadKnifeImagesSafe(qint64 id);

    // Checks a file before it takes the database's place: a SQLite header, a
    // quick integrity check, and the three record tables as tables. Opens it
    // read-only with the defensive settings; throws LocalDatabaseError.
    static QCoro::Task<> checkFile(QString path);

    // The page query of readKnifes.
    static QString knifesPageQuery(int offset);

private:
    // On the database thread: the shared connection to `path`, opened,
    // created or upgraded on first use.
    static QSqlDatabase _sharedConnection(const QString& path);
    static void _onCreate(QSqlDatabase& db);
    static void _onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion);
    static void _addColumnIfNotExists(QSqlDatabase& db, const QString& name, const QString& definition);
};
