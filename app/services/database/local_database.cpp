#include "services/database/local_database.h"

#include "helpers/logging.h"
#include "platform/platform_registry.h"
#include "platform/sqlite_access.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sqlite3.h>

namespace {

using Kind = LocalDatabaseError::Kind;

const QString kFileName = QStringLiteral("vorak_brovantil.db");
const QString kKnifes = QStringLiteral("knifes");

const char* const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS suppliers (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR, sobrenome VARCHAR, "
    "tipoDocument VARCHAR, cpfCnpj VARCHAR, rgIe VARCHAR, email VARCHAR, site VARCHAR, facebook VARCHAR, instagram "
    "VARCHAR, telefone VARCHAR, celular VARCHAR, rua VARCHAR, numero VARCHAR, complemento VARCHAR, bairro VARCHAR, "
    "cidade VARCHAR, estado VARCHAR, cep VARCHAR, pais VARCHAR, foto BLOB, notas VARCHAR)",
    "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR, sobrenome VARCHAR, "
    "tipoDocument VARCHAR, cpfCnpj VARCHAR, rgIe VARCHAR, email VARCHAR, site VARCHAR, facebook VARCHAR, instagram "
    "VARCHAR, telefone VARCHAR, celular VARCHAR, rua VARCHAR, numero VARCHAR, complemento VARCHAR, bairro VARCHAR, "
    "cidade VARCHAR, estado VARCHAR, cep VARCHAR, pais VARCHAR, foto BLOB, notas VARCHAR)",
    "CREATE TABLE IF NOT EXISTS knifes (id INTEGER PRIMARY KEY AUTOINCREMENT, idFornecedor INTEGER, modelo VARCHAR, "
    "codigoFaca VARCHAR, tipoAco VARCHAR, tipoConstru VARCHAR, comprimentoTotal VARCHAR, comprimentoLamina VARCHAR, "
    "larguraLamina VARCHAR, espesDorso VARCHAR, materialCabo VARCHAR, bainha VARCHAR, nomeCuteleiro VARCHAR, "
    "dataCompra DATETIME, valorCompraReais INTEGER, taxaUSD INTEGER, valorCompraUSD INTEGER, sellingPrice INTEGER, "
    "situation VARCHAR, idClassificacao INTEGER, notas VARCHAR, foto1 BLOB, foto2 BLOB, foto3 BLOB, foto4 BLOB)",
    "CREATE TABLE IF NOT EXISTS classification (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR, sigla VARCHAR, "
    "descricao VARCHAR)",
};

[[noreturn]] void fail(Kind kind, const QString& what)
{
    throw LocalDatabaseError(kind, what.toStdString());
}

// Errors of the file system or of locking are failures to use the file; any
// other error of a file that passed the header check means it is damaged.
Kind kindOf(const QSqlError& error)
{
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
        return Kind::Failed;
    default:
        return Kind::Damaged;
    }
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& arguments = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = false;
    if (arguments.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant& argument : arguments)
            query.addBindValue(argument);
        ok = ok && query.exec();
    }
    if (!ok)
        fail(kindOf(query.lastError()), sql.simplified() + QStringLiteral(": ") + query.lastError().text());
    return query;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query = run(db, sql);
    return query.next() ? query.value(0) : QVariant();
}

// The settings SQLite recommends for a file of unknown origin: no writes to
// the schema's internals, no functions with side effects inside the schema's
// views and triggers, no extensions, and cell sizes checked while reading.
void harden(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    sqlite3* connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection)
        fail(Kind::Failed, QStringLiteral("The SQLite driver gives no handle"));
    int defensive = 0;
    int trusted = 1;
    int extensions = 1;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &extensions);
    if (defensive != 1 || trusted != 0 || extensions != 0)
        fail(Kind::Failed, QStringLiteral("SQLite refused the defensive settings"));
    run(db, QStringLiteral("PRAGMA cell_size_check = ON"));
}

QSqlDatabase openConnection(const QString& name, const QString& path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        fail(Kind::Failed, QStringLiteral("Cannot open %1: %2").arg(path, db.lastError().text()));
    harden(db);
    return db;
}

void dropConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The one thread that holds every connection. It never expires, so each
// connection is always used by the thread that opened it.
QThreadPool& databaseThread()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Path to connection name, touched only on the database thread.
QHash<QString, QString>& sharedConnections()
{
    static QHash<QString, QString> connections;
    return connections;
}

struct Failure
{
    Kind kind;
    std::string what;
};

template <class T> struct DbOutcome
{
    std::optional<T> value;
    std::optional<Failure> failure;
};

template <class Work> auto onDatabaseThread(Work work) -> QFuture<DbOutcome<decltype(work())>>
{
    return QtConcurrent::run(&databaseThread(), [work = std::move(work)]() {
        DbOutcome<decltype(work())> outcome;
        try {
            outcome.value = work();
        } catch (const LocalDatabaseError& e) {
            outcome.failure = Failure{e.kind(), e.what()};
        } catch (const std::exception& e) {
            outcome.failure = Failure{Kind::Failed, e.what()};
        } catch (...) {
            outcome.failure = Failure{Kind::Failed, "unknown failure"};
        }
        return outcome;
    });
}

template <class T> T take(DbOutcome<T>& outcome)
{
    if (outcome.failure)
        throw LocalDatabaseError(outcome.failure->kind, outcome.failure->what);
    return std::move(*outcome.value);
}

// --- reading values: a value of another type than its field fails the read ---

QString typeText(const QVariant& value)
{
    return QString::fromLatin1(value.typeName());
}

std::optional<QVariant> column(const QSqlQuery& query, const char* name)
{
    const int index = query.record().indexOf(QLatin1String(name));
    if (index < 0)
        return std::nullopt;
    const QVariant value = query.value(index);
    if (value.isNull())
        return std::nullopt;
    return value;
}

std::optional<qint64> integerOf(const QSqlQuery& query, const char* name)
{
    const auto value = column(query, name);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value->toLongLong();
    default:
        fail(Kind::Damaged,
             QStringLiteral("%1 holds a %2 where an integer belongs").arg(QLatin1String(name), typeText(*value)));
    }
}

// Text columns take numbers as their decimal text: a date column of NUMERIC
// affinity may hold one.
std::optional<QString> textOf(const QSqlQuery& query, const char* name)
{
    const auto value = column(query, name);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value->toString();
    default:
        fail(Kind::Damaged,
             QStringLiteral("%1 holds a %2 where a text belongs").arg(QLatin1String(name), typeText(*value)));
    }
}

std::optional<QByteArray> bytesOf(const QSqlQuery& query, const char* name)
{
    const auto value = column(query, name);
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QByteArray)
        fail(Kind::Damaged,
             QStringLiteral("%1 holds a %2 where a picture belongs").arg(QLatin1String(name), typeText(*value)));
    return value->toByteArray();
}

template <class Row> Row contactRow(const QSqlQuery& q)
{
    Row row;
    row.id = integerOf(q, "id");
    row.nome = textOf(q, "nome");
    row.sobrenome = textOf(q, "sobrenome");
    row.tipoDocument = textOf(q, "tipoDocument");
    row.cpfCnpj = textOf(q, "cpfCnpj");
    row.rgIe = textOf(q, "rgIe");
    row.email = textOf(q, "email");
    row.site = textOf(q, "site");
    row.facebook = textOf(q, "facebook");
    row.instagram = textOf(q, "instagram");
    row.telefone = textOf(q, "telefone");
    row.celular = textOf(q, "celular");
    row.rua = textOf(q, "rua");
    row.numero = textOf(q, "numero");
    row.complemento = textOf(q, "complemento");
    row.bairro = textOf(q, "bairro");
    row.cidade = textOf(q, "cidade");
    row.estado = textOf(q, "estado");
    row.cep = textOf(q, "cep");
    row.pais = textOf(q, "pais");
    row.foto = bytesOf(q, "foto");
    row.notas = textOf(q, "notas");
    return row;
}

KnifesDataOffline knifeRow(const QSqlQuery& q)
{
    KnifesDataOffline row;
    row.id = integerOf(q, "id");
    row.idFornecedor = integerOf(q, "idFornecedor");
    row.idClassificacao = integerOf(q, "idClassificacao");
    row.modelo = textOf(q, "modelo");
    row.codigoFaca = textOf(q, "codigoFaca");
    row.tipoAco = textOf(q, "tipoAco");
    row.tipoConstru = textOf(q, "tipoConstru");
    row.comprimentoTotal = textOf(q, "comprimentoTotal");
    row.comprimentoLamina = textOf(q, "comprimentoLamina");
    row.larguraLamina = textOf(q, "larguraLamina");
    row.espesDorso = textOf(q, "espesDorso");
    row.materialCabo = textOf(q, "materialCabo");
    row.bainha = textOf(q, "bainha");
    row.nomeCuteleiro = textOf(q, "nomeCuteleiro");
    row.dataCompra = textOf(q, "dataCompra");
    row.notas = textOf(q, "notas");
    row.valorCompraReais = integerOf(q, "valorCompraReais");
    row.taxaUSD = integerOf(q, "taxaUSD");
    row.valorCompraUSD = integerOf(q, "valorCompraUSD");
    row.situation = textOf(q, "situation");
    row.sellingPrice = integerOf(q, "sellingPrice");
    return row;
}

} // namespace

QString LocalDatabase::databasePath()
{
    return QDir(facility<SqliteAccess>().databasesPath()).filePath(kFileName);
}

QString LocalDatabase::knifesPageQuery(int offset)
{
    return QStringLiteral("      SELECT id, idFornecedor, codigoFaca, modelo, tipoAco, tipoConstru,\n"
                          "             comprimentoTotal, comprimentoLamina, larguraLamina, espesDorso, materialCabo,\n"
                          "             bainha, nomeCuteleiro, dataCompra, valorCompraReais, taxaUSD, sellingPrice, "
                          "situation,\n"
                          "             valorCompraUSD, idClassificacao, notas\n"
                          "      FROM ") +
           kKnifes + QStringLiteral("\n      LIMIT ") + QString::number(knifePageSize) + QStringLiteral(" OFFSET ") +
           QString::number(offset) + QStringLiteral("\n    ");
}

void LocalDatabase::_onCreate(QSqlDatabase& db)
{
    for (const char* statement : kCreateStatements)
        run(db, QString::fromLatin1(statement));
}

void LocalDatabase::_onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion);
    if (oldVersion < 9) {
        _addColumnIfNotExists(db, QStringLiteral("situation"), QStringLiteral("TEXT DEFAULT 'inStock'"));
        _addColumnIfNotExists(db, QStringLiteral("sellingPrice"), QStringLiteral("INTEGER DEFAULT 0"));
        _addColumnIfNotExists(db, QStringLiteral("codigoFaca"), QStringLiteral("TEXT DEFAULT ''"));
    }
}

void LocalDatabase::_addColumnIfNotExists(QSqlDatabase& db, const QString& name, const QString& definition)
{
    QSqlQuery info = run(db, QStringLiteral("PRAGMA table_info(knifes);"));
    while (info.next()) {
        if (info.value(QStringLiteral("name")).toString() == name)
            return;
    }
    run(db, QStringLiteral("ALTER TABLE ") + kKnifes + QStringLiteral(" ADD COLUMN ") + name + QLatin1Char(' ') +
                definition);
}

QSqlDatabase LocalDatabase::_sharedConnection(const QString& path)
{
    auto& connections = sharedConnections();
    if (const auto it = connections.constFind(path); it != connections.cend()) {
        QSqlDatabase db = QSqlDatabase::database(*it, false);
        if (db.isOpen())
            return db;
    }
    const QString name = QStringLiteral("vorak-local:") + path;
    connections.remove(path);
    if (QSqlDatabase::contains(name))
        dropConnection(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        QSqlDatabase db = openConnection(name, path, false);
        if (!db.transaction())
            fail(kindOf(db.lastError()), QStringLiteral("Cannot start a transaction: ") + db.lastError().text());
        try {
            const int version = scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
            if (version == 0)
                _onCreate(db);
            else if (version < LocalDatabase::schemaVersion)
                _onUpgrade(db, version, schemaVersion);
            if (version != LocalDatabase::schemaVersion)
                run(db, QStringLiteral("PRAGMA user_version = %1").arg(LocalDatabase::schemaVersion));
            if (!db.commit())
                fail(kindOf(db.lastError()), QStringLiteral("Cannot commit: ") + db.lastError().text());
        } catch (...) {
            db.rollback();
            throw;
        }
        connections.insert(path, name);
        return db;
    } catch (...) {
        dropConnection(name);
        throw;
    }
}

QCoro::Task<QString> LocalDatabase::recuperarBancoDados()
{
    const QString path = databasePath();
    const auto opening = onDatabaseThread([path] {
        _sharedConnection(path);
        return path;
    });
    auto outcome = co_await opening;
    co_return take(outcome);
}

QCoro::Task<> LocalDatabase::close()
{
    const auto closing = onDatabaseThread([] {
        auto& connections = sharedConnections();
        for (const QString& name : std::as_const(connections))
            dropConnection(name);
        connections.clear();
        return true;
    });
    auto outcome = co_await closing;
    take(outcome);
}

QCoro::Task<QList<KnifesDataOffline>> LocalDatabase::readKnifes()
{
    const QString path = databasePath();
    const auto reading = onDatabaseThread([path] {
        QSqlDatabase db = _sharedConnection(path);
        QList<KnifesDataOffline> rows;
        for (int offset = 0;; offset += knifePageSize) {
            QSqlQuery page = run(db, knifesPageQuery(offset));
            bool any = false;
            while (page.next()) {
                any = true;
                rows << knifeRow(page);
            }
            if (!any)
                return rows;
        }
    });
    auto outcome = co_await reading;
    co_return take(outcome);
}

QCoro::Task<QList<SuppliersDataOffline>> LocalDatabase::readSuppliers()
{
    const QString path = databasePath();
    const auto reading = onDatabaseThread([path] {
        QSqlQuery query = run(_sharedConnection(path), QStringLiteral("SELECT * FROM suppliers"));
        QList<SuppliersDataOffline> rows;
        while (query.next())
            rows << contactRow<SuppliersDataOffline>(query);
        return rows;
    });
    auto outcome = co_await reading;
    co_return take(outcome);
}

QCoro::Task<QList<ClientsDataOffline>> LocalDatabase::readClients()
{
    const QString path = databasePath();
    const auto reading = onDatabaseThread([path] {
        QSqlQuery query = run(_sharedConnection(path), QStringLiteral("SELECT * FROM clients"));
        QList<ClientsDataOffline> rows;
        while (query.next())
            rows << contactRow<ClientsDataOffline>(query);
        return rows;
    });
    auto outcome = co_await reading;
    co_return take(outcome);
}

QCoro::Task<QList<std::optional<QByteArray>>> LocalDatabase::loadKnifeImagesSafe(qint64 id)
{
    const QString path = databasePath();
    const auto reading = onDatabaseThread([path, id] {
        QSqlDatabase db = _sharedConnection(path);
        QList<std::optional<QByteArray>> photos;
        for (const char* name : {"foto1", "foto2", "foto3", "foto4"}) {
            try {
                QSqlQuery query = run(db,
                                      QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" FROM ") +
                                          kKnifes + QStringLiteral(" WHERE id = ?"),
                                      {id});
                photos << (query.next() ? bytesOf(query, name) : std::nullopt);
            } catch (const std::exception& e) {
                qCWarning(lcApp).noquote() << QStringLiteral("Erro ao carregar ") + QLatin1String(name) +
                                                  QStringLiteral(" da faca ") + QString::number(id) +
                                                  QStringLiteral(": ") + QString::fromStdString(e.what());
                photos << std::nullopt;
            }
        }
        return photos;
    });
    auto outcome = co_await reading;
    co_return take(outcome);
}

QCoro::Task<> LocalDatabase::checkFile(QString path)
{
    const auto checking = onDatabaseThread([path] {
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                fail(Kind::Failed, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
            if (file.read(16) != QByteArray("SQLite format 3\0", 16))
                fail(Kind::NotADatabase, path + QStringLiteral(" is not a SQLite database"));
        }
        const QString name = QStringLiteral("vorak-check:") + path;
        try {
            {
                QSqlDatabase db = openConnection(name, path, true);
                QSqlQuery check = run(db, QStringLiteral("PRAGMA quick_check"));
                const QString verdict = check.next() ? check.value(0).toString() : QString();
                if (verdict != QLatin1String("ok"))
                    fail(Kind::Damaged, QStringLiteral("Integrity check: ") + verdict);
                check = QSqlQuery();
                const int version = scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
                QHash<QString, QString> kinds;
                QSqlQuery schema = run(db, QStringLiteral("SELECT name, type FROM sqlite_master WHERE name IN "
                                                          "('clients', 'suppliers', 'knifes')"));
                while (schema.next())
                    kinds.insert(schema.value(0).toString(), schema.value(1).toString());
                for (const char* table : {"clients", "suppliers", "knifes"}) {
                    const QString kind = kinds.value(QLatin1String(table));
                    if (kind.isEmpty() && version != 0)
                        fail(Kind::Damaged, QStringLiteral("The table %1 is missing").arg(QLatin1String(table)));
                    if (!kind.isEmpty() && kind != QLatin1String("table"))
                        fail(Kind::Damaged, QStringLiteral("%1 is a %2, not a table").arg(QLatin1String(table), kind));
                }
            }
            dropConnection(name);
        } catch (...) {
            dropConnection(name);
            throw;
        }
        return true;
    });
    auto outcome = co_await checking;
    take(outcome);
}
