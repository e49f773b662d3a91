#include "store.h"

#include "server_config.h"
#include "text_rules.h"

#include <QDir>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>

namespace {

const char* const contactColumns =
    "first_name TEXT, last_name TEXT, document_type TEXT, document_number TEXT, state_registration TEXT, "
    "email TEXT, website TEXT, facebook TEXT, instagram TEXT, phone TEXT, mobile TEXT, street TEXT, "
    "street_number TEXT, complement TEXT, neighborhood TEXT, city TEXT, state TEXT, postal_code TEXT, "
    "country TEXT, photo TEXT, notes TEXT, created TEXT NOT NULL, updated TEXT NOT NULL";

// Each entry moves the schema one version up; entries are never edited once
// released, a change is a new entry.
QList<QStringList> migrations()
{
    const QString contacts = QString::fromLatin1(contactColumns);
    return {
        {
            QStringLiteral("CREATE TABLE users (id TEXT PRIMARY KEY, uid TEXT NOT NULL UNIQUE, email TEXT, "
                           "admin INTEGER NOT NULL DEFAULT 0, provider_sign_in TEXT, provider_all TEXT, "
                           "created TEXT NOT NULL, updated TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE classifications (id TEXT PRIMARY KEY, position INTEGER NOT NULL, "
                           "name TEXT, acronym TEXT, description TEXT, created TEXT NOT NULL, updated TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE suppliers (id TEXT PRIMARY KEY, "
                           "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, ") +
                contacts + QLatin1Char(')'),
            QStringLiteral("CREATE INDEX suppliers_user ON suppliers(user_id)"),
            QStringLiteral("CREATE TABLE clients (id TEXT PRIMARY KEY, "
                           "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, ") +
                contacts + QLatin1Char(')'),
            QStringLiteral("CREATE INDEX clients_user ON clients(user_id)"),
            QStringLiteral(
                "CREATE TABLE knives (id TEXT PRIMARY KEY, "
                "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                "supplier_id TEXT REFERENCES suppliers(id) ON DELETE SET NULL, "
                "classification_id TEXT REFERENCES classifications(id) ON DELETE SET NULL, "
                "model TEXT, knife_code TEXT, steel_type TEXT, construction_type TEXT, total_length TEXT, "
                "blade_length TEXT, blade_width TEXT, spine_thickness TEXT, handle_material TEXT, sheath TEXT, "
                "knife_maker_name TEXT, purchase_date TEXT, notes TEXT, purchase_value_brl DOUBLE PRECISION, "
                "usd_exchange_rate DOUBLE PRECISION, purchase_value_usd DOUBLE PRECISION, status TEXT, "
                "selling_price DOUBLE PRECISION, photos TEXT NOT NULL DEFAULT '[]', "
                "is_public INTEGER NOT NULL DEFAULT 0, public_title TEXT, public_description TEXT, public_slug TEXT, "
                "show_price INTEGER NOT NULL DEFAULT 0, highlighted INTEGER NOT NULL DEFAULT 0, "
                "views_count BIGINT NOT NULL DEFAULT 0, published_at TEXT, public_code TEXT, "
                "created TEXT NOT NULL, updated TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX knives_user ON knives(user_id)"),
            QStringLiteral("CREATE INDEX knives_public ON knives(user_id, public_code)"),
            QStringLiteral("CREATE TABLE store_profiles (id TEXT PRIMARY KEY, "
                           "user_id TEXT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE, store_name TEXT, "
                           "slug TEXT UNIQUE, description TEXT, logo TEXT, banner TEXT, whatsapp TEXT, instagram TEXT, "
                           "facebook TEXT, website TEXT, city TEXT, state TEXT, country TEXT, "
                           "is_active INTEGER NOT NULL DEFAULT 0, created TEXT NOT NULL, updated TEXT NOT NULL)"),
        },
        // Seeded descriptions become translation keys (data only, see migrate()).
        {},
        // A counter per user, raised with every write of the user's data, so
        // that every process knows when an answer it keeps is out of date.
        {
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS data_versions (user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE "
                "CASCADE, version BIGINT NOT NULL)"),
            // The knife list walks this in its order instead of sorting every row.
            QStringLiteral("CREATE INDEX IF NOT EXISTS knives_user_created ON knives(user_id, created, id)"),
        },
        // Requests before sign-in counted per client address and hour, here
        // rather than in each process, so several processes share one limit.
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS request_counts (key TEXT NOT NULL, hour BIGINT NOT NULL, "
                           "count BIGINT NOT NULL, PRIMARY KEY (key, hour))"),
        },
    };
}

struct Seed
{
    const char* acronym;
    const char* name;
    const char* description; // a translation key of the application
    const char* sentence;    // what servers before the keys stored instead
};

// The classifications every account chooses from, in a fixed order (old
// backups name a classification by its position). The application shows the
// description through its translations, so it is a key, not a sentence.
constexpr Seed classificationSeeds[] = {
    {"CZ", "Cozinha", "kitchenKnife", "Faca de cozinha"},
    {"CH", "Churrasco", "barbecueKnife", "Faca de churrasco"},
    {"CA", "Caça", "huntingKnife", "Faca de caça"},
    {"BC", "Bushcraft", "bushcraftAndSurvivalKnife", "Faca de bushcraft e sobrevivência"},
    {"TA", "Tática", "tacticalKnife", "Faca tática"},
    {"CV", "Canivete", "pocketKnife", "Canivete"},
    {"AD", "Adaga", "dagger", "Adaga"},
    {"FC", "Facão", "machete", "Facão"},
    {"UT", "Utilitária", "utilityKnife", "Faca utilitária"},
    {"CO", "Coleção", "collectorsPiece", "Peça de coleção"},
};

// Any fixed number: the key of the lock migrating processes share.
constexpr qint64 migrationLock = 0x766f72616b;

QString describe(const QSqlError& error)
{
    return error.text().isEmpty() ? QStringLiteral("database error") : error.text();
}

StoreError failure(const QSqlError& error, bool sqlite)
{
    // PostgreSQL names the condition by its SQLSTATE; SQLite by its (extended) result code.
    const QString code = error.nativeErrorCode();
    const bool duplicate = sqlite ? code == QLatin1String("2067") || code == QLatin1String("1555") ||
                                        (code == QLatin1String("19") &&
                                         error.databaseText().contains(QLatin1String("UNIQUE constraint failed")))
                                  : code == QLatin1String("23505");
    return StoreError(describe(error).toStdString(), duplicate);
}

} // namespace

Store::Store() : m_connection(QStringLiteral("vorak-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Store::~Store()
{
    close();
}

bool Store::open(const ServerConfig& config, QString& error)
{
    QSqlDatabase db;
    if (config.databaseUrl.isEmpty()) {
        if (!QDir().mkpath(config.dataDir)) {
            error = QStringLiteral("Cannot create the data folder ") + config.dataDir;
            return false;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(QDir(config.dataDir).filePath(QStringLiteral("vorak.db")));
        m_sqlite = true;
    } else {
        const QUrl url(config.databaseUrl);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
            error = QStringLiteral("The database URL must read postgresql://user:password@host:port/name");
            return false;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        if (!db.isValid()) {
            error = QStringLiteral("The PostgreSQL driver (QPSQL) is not installed");
            return false;
        }
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        if (url.hasQuery())
            db.setConnectOptions(url.query().replace(QLatin1Char('&'), QLatin1Char(';')));
        m_sqlite = false;
    }
    if (!db.open()) {
        // The connection text may hold a password: name only the kind of failure.
        error = QStringLiteral("Cannot open the database: ") + db.lastError().driverText();
        return false;
    }
    try {
        if (m_sqlite) {
            exec(QStringLiteral("PRAGMA busy_timeout=5000"));
            // Processes starting together on a new file would all create the
            // same tables: one migrates, the others wait for it and find it done.
            QLockFile migrating(QDir(config.dataDir).filePath(QStringLiteral("vorak.db.migrating")));
            if (!migrating.tryLock(60000))
                throw StoreError("Another server process is still preparing the database");
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            migrateSteps();
        } else {
            migrate();
        }
    } catch (const StoreError& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Store::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

int Store::schemaVersion()
{
    const auto row = selectOne(QStringLiteral("SELECT value FROM schema_meta WHERE name = 'version'"));
    return row ? row->value(QStringLiteral("value")).toInt() : 0;
}

void Store::migrate()
{
    // As for the SQLite file in open(): one process migrates at a time.
    exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(migrationLock));
    try {
        migrateSteps();
    } catch (...) {
        unlockMigration();
        throw;
    }
    unlockMigration();
}

void Store::unlockMigration()
{
    try {
        exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(migrationLock));
    } catch (const StoreError& e) {
        // Released with the connection anyway.
        qWarning("Cannot release the migration lock: %s", e.what());
    }
}

void Store::migrateSteps()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    const QList<QStringList> steps = migrations();
    const int current = schemaVersion();
    if (current > steps.size())
        throw StoreError("The database was written by a newer server version");
    for (int version = current + 1; version <= steps.size(); ++version) {
        transaction([&] {
            for (const QString& statement : steps.at(version - 1))
                exec(statement);
            if (version == 1) {
                const QString now = TextRules::nowIso();
                int position = 0;
                for (const Seed& seed : classificationSeeds) {
                    insert(QStringLiteral("classifications"),
                           {{QStringLiteral("id"), TextRules::newObjectId()},
                            {QStringLiteral("position"), position++},
                            {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                            {QStringLiteral("acronym"), QString::fromUtf8(seed.acronym)},
                            {QStringLiteral("description"), QString::fromUtf8(seed.description)},
                            {QStringLiteral("created"), now},
                            {QStringLiteral("updated"), now}});
                }
            }
            if (version == 2) {
                // Only rows still holding the sentence we seeded: a description
                // somebody changed by hand stays as it is.
                const QString now = TextRules::nowIso();
                for (const Seed& seed : classificationSeeds) {
                    exec(QStringLiteral("UPDATE classifications SET description = ?, updated = ? "
                                        "WHERE acronym = ? AND description = ?"),
                         {QString::fromUtf8(seed.description), now, QString::fromUtf8(seed.acronym),
                          QString::fromUtf8(seed.sentence)});
                }
            }
            exec(QStringLiteral("DELETE FROM schema_meta WHERE name = 'version'"));
            exec(QStringLiteral("INSERT INTO schema_meta (name, value) VALUES ('version', ?)"),
                 {QString::number(version)});
        });
    }
}

QList<QVariantMap> Store::select(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    run(query, sql, params);
    QList<QVariantMap> rows;
    const QSqlRecord record = query.record();
    const int count = record.count();
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << record.fieldName(i);
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < count; ++i)
            row.insert(names.at(i), query.value(i));
        rows << row;
    }
    return rows;
}

void Store::run(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    if (attempt(query, sql, params))
        return;
    const QSqlError error = query.lastError();
    if (!reconnectIfLost())
        throw failure(error, m_sqlite);
    const bool forwardOnly = query.isForwardOnly();
    query = QSqlQuery(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(forwardOnly);
    if (!attempt(query, sql, params))
        throw failure(query.lastError(), m_sqlite);
}

bool Store::attempt(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    // Statements without values run directly: PostgreSQL cannot prepare schema changes.
    if (params.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : params)
        query.addBindValue(value);
    return query.exec();
}

// A PostgreSQL server may drop the connection (a restart, a fail-over, an
// idle limit on the way): without a new one every later request would fail
// until this process restarts. Not inside a transaction, whose earlier
// statements went with the old connection.
bool Store::reconnectIfLost()
{
    if (m_sqlite || m_inTransaction)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    {
        QSqlQuery probe(db);
        if (db.isOpen() && probe.exec(QStringLiteral("SELECT 1")))
            return false; // the connection is fine: the statement itself failed
    }
    db.close();
    if (!db.open()) {
        qWarning("The database connection was lost and cannot be made again: %s",
                 qPrintable(db.lastError().driverText()));
        return false;
    }
    qWarning("The database connection was lost and made again");
    return true;
}

void Store::scan(const QString& sql, const QVariantList& params, const std::function<void(const QSqlQuery&)>& visit)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    run(query, sql, params);
    while (query.next())
        visit(query);
}

qint64 Store::dataVersion(const QString& userId)
{
    const auto row = selectOne(QStringLiteral("SELECT version FROM data_versions WHERE user_id = ?"), {userId});
    return row ? row->value(QStringLiteral("version")).toLongLong() : 0;
}

void Store::raiseDataVersion(const QString& userId)
{
    exec(QStringLiteral("INSERT INTO data_versions (user_id, version) VALUES (?, 1) "
                        "ON CONFLICT (user_id) DO UPDATE SET version = data_versions.version + 1"),
         {userId});
}

std::optional<QVariantMap> Store::selectOne(const QString& sql, const QVariantList& params)
{
    QList<QVariantMap> rows = select(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int Store::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    run(query, sql, params);
    return query.numRowsAffected();
}

void Store::insert(const QString& table, const QVariantMap& columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
}

int Store::update(const QString& table, const QVariantMap& columns, const QString& where,
                  const QVariantList& whereParams)
{
    QStringList sets;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    values << whereParams;
    return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1Char(',')), where), values);
}

void Store::begin()
{
    if (!QSqlDatabase::database(m_connection, false).transaction() &&
        (!reconnectIfLost() || !QSqlDatabase::database(m_connection, false).transaction()))
        throw StoreError("Cannot start a transaction");
    m_inTransaction = true;
}

void Store::commit()
{
    m_inTransaction = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.commit())
        throw failure(db.lastError(), m_sqlite);
}

void Store::rollback()
{
    m_inTransaction = false;
    QSqlDatabase::database(m_connection, false).rollback();
}
