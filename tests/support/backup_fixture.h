#pragma once

// Backups of the old local database made by the tests themselves: a schema
// of version 8 or 9, contacts and knives with photos, and damaged files.

#include "platform/sqlite_access.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QVariant>

#include <functional>

class FolderSqlite : public SqliteAccess
{
public:
    QString folder;
    QString databasesPath() const override { return folder; }
};

inline QByteArray backupPicture(QColor color, int width = 120, int height = 80, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A photo the way the server receives it, decoded back.
inline QImage imageOfBase64(const QString& text)
{
    return QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "JPEG");
}

struct ContactRow
{
    QString nome;
    QString sobrenome;
    QVariant foto; // null for none
    QString notas;
};

struct KnifeRow
{
    QVariant idFornecedor;
    QString modelo;
    QVariant valorCompraReais;
    QVariant taxaUSD;
    QVariant idClassificacao;
    QVariantList fotos{QVariant(), QVariant(), QVariant(), QVariant()};
};

// Writes a backup file with its own connection (closed before returning).
class BackupFile
{
public:
    explicit BackupFile(QString path) : m_path(std::move(path)) {}

    // The tables of `version`; a version 8 file may lack the three columns
    // that version 9 added to `knifes`.
    void create(int version, bool withLaterColumns = true)
    {
        run([&](QSqlDatabase& db) {
            const QString contact = QStringLiteral(
                " (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR, sobrenome VARCHAR, tipoDocument VARCHAR, "
                "cpfCnpj VARCHAR, rgIe VARCHAR, email VARCHAR, site VARCHAR, facebook VARCHAR, instagram VARCHAR, "
                "telefone VARCHAR, celular VARCHAR, rua VARCHAR, numero VARCHAR, complemento VARCHAR, bairro VARCHAR, "
                "cidade VARCHAR, estado VARCHAR, cep VARCHAR, pais VARCHAR, foto BLOB, notas VARCHAR)");
            exec(db, QStringLiteral("CREATE TABLE suppliers") + contact);
            exec(db, QStringLiteral("CREATE TABLE clients") + contact);
            exec(db,
                 QStringLiteral("CREATE TABLE knifes (id INTEGER PRIMARY KEY AUTOINCREMENT, idFornecedor INTEGER, "
                                "modelo VARCHAR, %1tipoAco VARCHAR, tipoConstru VARCHAR, comprimentoTotal VARCHAR, "
                                "comprimentoLamina VARCHAR, larguraLamina VARCHAR, espesDorso VARCHAR, materialCabo "
                                "VARCHAR, bainha VARCHAR, nomeCuteleiro VARCHAR, dataCompra DATETIME, "
                                "valorCompraReais INTEGER, taxaUSD INTEGER, valorCompraUSD INTEGER, %2"
                                "idClassificacao INTEGER, notas VARCHAR, foto1 BLOB, foto2 BLOB, foto3 BLOB, foto4 "
                                "BLOB)")
                     .arg(withLaterColumns ? QStringLiteral("codigoFaca VARCHAR, ") : QString(),
                          withLaterColumns ? QStringLiteral("sellingPrice INTEGER, situation VARCHAR, ") : QString()));
            exec(db, QStringLiteral("CREATE TABLE classification (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR, "
                                    "sigla VARCHAR, descricao VARCHAR)"));
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
        });
    }

    void addContact(const QString& table, const ContactRow& row)
    {
        run([&](QSqlDatabase& db) {
            exec(
                db,
                QStringLiteral("INSERT INTO %1 (nome, sobrenome, email, cidade, foto, notas) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(table),
                {row.nome, row.sobrenome, row.nome.toLower() + QStringLiteral("@example.com"),
                 QStringLiteral("Curitiba"), row.foto, row.notas});
        });
    }

    void addKnife(const KnifeRow& row)
    {
        run([&](QSqlDatabase& db) {
            exec(db,
                 QStringLiteral("INSERT INTO knifes (idFornecedor, modelo, tipoAco, dataCompra, valorCompraReais, "
                                "taxaUSD, idClassificacao, foto1, foto2, foto3, foto4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?)"),
                 {row.idFornecedor, row.modelo, QStringLiteral("D2"), QStringLiteral("2020-02-03"),
                  row.valorCompraReais, row.taxaUSD, row.idClassificacao, row.fotos.value(0), row.fotos.value(1),
                  row.fotos.value(2), row.fotos.value(3)});
        });
    }

    void sql(const QString& statement)
    {
        run([&](QSqlDatabase& db) { exec(db, statement); });
    }

    // Opens its own connection for `work`, then drops it.
    void run(const std::function<void(QSqlDatabase&)>& work)
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            QVERIFY(db.open());
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QVariant value(const QString& query)
    {
        QVariant answer;
        run([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (q.exec(query) && q.next())
                answer = q.value(0);
        });
        return answer;
    }

    QStringList knifeColumns()
    {
        QStringList names;
        run([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(knifes)"));
            while (q.next())
                names << q.value(1).toString();
        });
        return names;
    }

    static void exec(QSqlDatabase& db, const QString& statement, const QVariantList& arguments = {})
    {
        QSqlQuery q(db);
        QVERIFY2(q.prepare(statement), qPrintable(q.lastError().text()));
        for (const QVariant& a : arguments)
            q.addBindValue(a);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// A backup of `clients` clients, `suppliers` suppliers and `knifes` knives;
// knife i's supplier is supplier (i mod suppliers) + 1, each knife with two photos.
inline void fillBackup(BackupFile& file, int clients, int suppliers, int knifes)
{
    file.create(9);
    for (int i = 0; i < clients; ++i)
        file.addContact(QStringLiteral("clients"),
                        {QStringLiteral("Cliente%1").arg(i + 1), QStringLiteral("Silva"),
                         i == 0 ? QVariant(backupPicture(Qt::darkGreen)) : QVariant(), QString()});
    for (int i = 0; i < suppliers; ++i)
        file.addContact(QStringLiteral("suppliers"),
                        {QStringLiteral("Ferraria%1").arg(i + 1), QStringLiteral("Souza"), QVariant(), QString()});
    for (int i = 0; i < knifes; ++i) {
        KnifeRow row;
        row.idFornecedor = suppliers ? QVariant(qint64(i % suppliers + 1)) : QVariant();
        row.modelo = QStringLiteral("Faca %1").arg(i + 1);
        row.valorCompraReais = qint64(10000 + i);
        row.taxaUSD = qint64(525);
        row.idClassificacao = qint64(i % 3);
        row.fotos = {backupPicture(Qt::red), QVariant(), backupPicture(Qt::blue), QVariant()};
        file.addKnife(row);
    }
}
