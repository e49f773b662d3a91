// The old local database: opening and upgrading backups of version 8, the
// readers (knives in pages, photos one by one), the conversions into server
// records, and the files refused as damaged or not a database.

#include "backup_fixture.h"
#include "coro_test.h"
#include "fake_facilities.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "services/database/local_database.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The kind of LocalDatabaseError a task throws; -1 when it does not throw one.
template <class T> int errorKind(QCoro::Task<T> task)
{
    auto kind = std::make_shared<int>(-2);
    auto wrapper = [](QCoro::Task<T> t, std::shared_ptr<int> k) -> QCoro::Task<> {
        try {
            co_await std::move(t);
            *k = -1;
        } catch (const LocalDatabaseError& e) {
            *k = int(e.kind());
        } catch (...) {
            *k = -3;
        }
    };
    auto outcome = runTask(wrapper(std::move(task), kind), 30000);
    return outcome->done ? *kind : -2;
}

std::shared_ptr<Classification> classification(const QString& name)
{
    auto c = std::make_shared<Classification>();
    c->id = name;
    c->name = name;
    return c;
}

std::shared_ptr<Supplier> serverSupplier(const QString& id, const QString& first, const QString& last)
{
    auto s = std::make_shared<Supplier>();
    s->id = id;
    s->firstName = first;
    s->lastName = last;
    return s;
}

} // namespace

class TestLocalDatabase : public QObject
{
    Q_OBJECT

private:
    FakePlatform m_platform;
    std::shared_ptr<FolderSqlite> m_sqlite = std::make_shared<FolderSqlite>();
    std::unique_ptr<QTemporaryDir> m_dir;

    BackupFile localFile() { return BackupFile(LocalDatabase::databasePath()); }

private slots:
    void initTestCase() { m_platform.registry.provide<SqliteAccess>(m_sqlite); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sqlite->folder = m_dir->path();
    }

    void cleanup()
    {
        (void)runTask(LocalDatabase::close());
        m_dir.reset();
    }

    void newFileGetsTheTablesAndVersion()
    {
        QCOMPARE(await(LocalDatabase::recuperarBancoDados()), m_dir->filePath("vorak_brovantil.db"));
        (void)runTask(LocalDatabase::close());
        BackupFile file = localFile();
        QCOMPARE(file.value("PRAGMA user_version").toInt(), 9);
        QCOMPARE(file.value("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                            "AND name NOT LIKE 'sqlite_%' ORDER BY rowid)")
                     .toString(),
                 QStringLiteral("suppliers,clients,knifes,classification"));
        QVERIFY(file.knifeColumns().contains("foto4"));
    }

    void versionEightIsUpgraded_data()
    {
        QTest::addColumn<bool>("withLaterColumns");
        QTest::newRow("without the three columns") << false;
        QTest::newRow("with the three columns") << true;
    }
    void versionEightIsUpgraded()
    {
        QFETCH(bool, withLaterColumns);
        BackupFile file = localFile();
        file.create(8, withLaterColumns);
        file.addKnife({qint64(1), QStringLiteral("Bowie"), qint64(100), QVariant(), QVariant(), {}});
        const QString schemaBefore = file.value("SELECT sql FROM sqlite_master WHERE name = 'knifes'").toString();

        await(LocalDatabase::recuperarBancoDados());
        const QList<KnifesDataOffline> rows = await(LocalDatabase::readKnifes());
        (void)runTask(LocalDatabase::close());

        QCOMPARE(file.value("PRAGMA user_version").toInt(), 9);
        for (const char* column : {"situation", "sellingPrice", "codigoFaca"})
            QVERIFY2(file.knifeColumns().contains(column), column);
        const QString schemaAfter = file.value("SELECT sql FROM sqlite_master WHERE name = 'knifes'").toString();
        QCOMPARE(schemaAfter == schemaBefore, withLaterColumns);
        QCOMPARE(rows.size(), 1);
        if (!withLaterColumns) {
            QCOMPARE(rows[0].situation, std::optional<QString>("inStock"));
            QCOMPARE(rows[0].sellingPrice, std::optional<qint64>(0));
            QCOMPARE(rows[0].codigoFaca, std::optional<QString>(""));
        }
    }

    void knivesAreReadInPagesWithoutPhotos()
    {
        QCOMPARE(LocalDatabase::knifesPageQuery(100),
                 QStringLiteral("      SELECT id, idFornecedor, codigoFaca, modelo, tipoAco, tipoConstru,\n"
                                "             comprimentoTotal, comprimentoLamina, larguraLamina, espesDorso, "
                                "materialCabo,\n"
                                "             bainha, nomeCuteleiro, dataCompra, valorCompraReais, taxaUSD, "
                                "sellingPrice, situation,\n"
                                "             valorCompraUSD, idClassificacao, notas\n"
                                "      FROM knifes\n      LIMIT 50 OFFSET 100\n    "));
        BackupFile file = localFile();
        file.create(9);
        const QByteArray photo = backupPicture(Qt::red);
        file.run([&](QSqlDatabase& db) {
            db.transaction();
            for (int i = 0; i < 120; ++i)
                BackupFile::exec(db, "INSERT INTO knifes (modelo, foto1) VALUES (?, ?)",
                                 {QStringLiteral("Faca %1").arg(i + 1), photo});
            db.commit();
        });
        const QList<KnifesDataOffline> rows = await(LocalDatabase::readKnifes());
        QCOMPARE(rows.size(), 120);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].id, std::optional<qint64>(i + 1));
            QVERIFY(!rows[i].foto1);
        }
        QCOMPARE(rows.last().modelo, std::optional<QString>("Faca 120"));
    }

    void knifeConversion()
    {
        BackupFile file = localFile();
        file.create(9);
        file.addContact("suppliers", {"Ana", "Lima", QVariant(), QString()});
        file.addContact("suppliers", {"Ana", "Souza", QVariant(), QString()});
        KnifeRow row{qint64(2), "Bowie", qint64(123456), QVariant(), qint64(1), {}};
        row.fotos = {backupPicture(Qt::red), QVariant(), backupPicture(Qt::green), backupPicture(Qt::blue)};
        file.addKnife(row);

        const auto user = std::make_shared<AuthUsers>();
        const auto rows = await(LocalDatabase::readKnifes());
        const auto supplierRows = await(LocalDatabase::readSuppliers());
        const QList<std::shared_ptr<Supplier>> server{serverSupplier("s1", "Ana", "Lima"),
                                                      serverSupplier("s2", "Ana", "Souza")};
        const Knife knife = await(Knife::fromKnifeOffline(user, {classification("a"), classification("b")},
                                                          rows.first(), supplierRows, server));

        QCOMPARE(knife.authUser, user);
        QVERIFY(knife.supplier);
        QCOMPARE(knife.supplier->id, std::optional<QString>("s2"));
        QCOMPARE(knife.classification->name, std::optional<QString>("b"));
        QCOMPARE(knife.model, std::optional<QString>("Bowie"));
        QCOMPARE(knife.publicTitle, std::optional<QString>("Bowie"));
        QCOMPARE(knife.purchaseDate, std::optional<QString>("2020-02-03"));
        QCOMPARE(knife.purchaseValueBRL, std::optional<double>(1234.56));
        QCOMPARE(knife.usdExchangeRate, std::optional<double>(0));
        QVERIFY(!knife.id && !knife.publicDescription);
        QVERIFY(!knife.isPublic && !knife.showPrice && !knife.highlighted && knife.viewsCount == 0);
        // foto2 is absent: foto1, foto3, foto4 in that order, 900 wide.
        QCOMPARE(knife.photos->size(), 3);
        const QList<QColor> expected{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            const QImage image = imageOfBase64(knife.photos->at(i));
            QCOMPARE(image.width(), 900);
            const QColor pixel = image.pixelColor(450, 300);
            QVERIFY2(qAbs(pixel.red() - expected[i].red()) < 40 && qAbs(pixel.green() - expected[i].green()) < 40 &&
                         qAbs(pixel.blue() - expected[i].blue()) < 40,
                     qPrintable(pixel.name()));
        }
    }

    void knifeClassificationAndSupplier_data()
    {
        QTest::addColumn<QVariant>("idClassificacao");
        QTest::addColumn<int>("classifications");
        QTest::addColumn<QString>("expectedClassification");
        QTest::addColumn<QVariant>("idFornecedor");
        QTest::addColumn<QString>("expectedSupplier");
        QTest::newRow("position 2") << QVariant(qint64(2)) << 3 << "c" << QVariant(qint64(1)) << "s1";
        QTest::newRow("position equal to the length") << QVariant(qint64(3)) << 3 << "a" << QVariant(qint64(1)) << "s1";
        QTest::newRow("no position") << QVariant() << 3 << "a" << QVariant(qint64(1)) << "s1";
        QTest::newRow("no classification on the server")
            << QVariant(qint64(1)) << 0 << "" << QVariant(qint64(1)) << "s1";
        QTest::newRow("supplier row unknown") << QVariant(qint64(0)) << 3 << "a" << QVariant(qint64(9)) << "";
        QTest::newRow("no supplier") << QVariant(qint64(0)) << 3 << "a" << QVariant() << "";
        QTest::newRow("no server supplier of that name")
            << QVariant(qint64(0)) << 3 << "a" << QVariant(qint64(2)) << "";
    }
    void knifeClassificationAndSupplier()
    {
        QFETCH(QVariant, idClassificacao);
        QFETCH(int, classifications);
        QFETCH(QString, expectedClassification);
        QFETCH(QVariant, idFornecedor);
        QFETCH(QString, expectedSupplier);
        KnifesDataOffline row;
        row.id = 1;
        if (idClassificacao.isValid())
            row.idClassificacao = idClassificacao.toLongLong();
        if (idFornecedor.isValid())
            row.idFornecedor = idFornecedor.toLongLong();
        SuppliersDataOffline first;
        first.id = 1;
        first.nome = "Ana";
        first.sobrenome = "Souza";
        SuppliersDataOffline second;
        second.id = 2;
        second.nome = "Rui";
        second.sobrenome = "Costa";
        QList<std::shared_ptr<Classification>> list;
        for (int i = 0; i < classifications; ++i)
            list << classification(QString(QChar('a' + i)));
        const Knife knife = Knife::fromKnifeOfflineFields(std::make_shared<AuthUsers>(), list, row, {first, second},
                                                          {serverSupplier("s1", "Ana", "Souza")});
        QCOMPARE(knife.classification ? *knife.classification->name : QString(), expectedClassification);
        QCOMPARE(knife.supplier ? *knife.supplier->id : QString(), expectedSupplier);
    }

    void contactConversion()
    {
        BackupFile file = localFile();
        file.create(9);
        file.addContact("clients", {"Maria", "Silva", QVariant(), "sem foto"});
        file.addContact("clients", {"João", "Souza", backupPicture(Qt::darkGreen, 300, 200), QString()});
        file.addContact("suppliers", {"Ferraria", "Souza", QByteArray("not a picture"), QString()});
        const auto user = std::make_shared<AuthUsers>();
        const auto clients = await(LocalDatabase::readClients());
        QCOMPARE(clients.size(), 2);

        const Client plain = await(Client::fromClientOffline(user, clients[0]));
        QCOMPARE(plain.id, std::optional<QString>("1"));
        QCOMPARE(plain.authUser, user);
        QCOMPARE(plain.firstName, std::optional<QString>("Maria"));
        QCOMPARE(plain.lastName, std::optional<QString>("Silva"));
        QCOMPARE(plain.email, std::optional<QString>("maria@example.com"));
        QCOMPARE(plain.city, std::optional<QString>("Curitiba"));
        QCOMPARE(plain.notes, std::optional<QString>("sem foto"));
        QVERIFY(!plain.photo);

        const Client pictured = await(Client::fromClientOffline(user, clients[1]));
        QCOMPARE(imageOfBase64(*pictured.photo).size(), QSize(900, 600));

        const auto suppliers = await(LocalDatabase::readSuppliers());
        const Supplier undecodable = await(Supplier::fromSupplierOffline(user, suppliers[0]));
        QCOMPARE(undecodable.firstName, std::optional<QString>("Ferraria"));
        QVERIFY(!undecodable.photo);
    }

    void unreadablePhotoIsLoggedAndLeftOut()
    {
        BackupFile file = localFile();
        file.create(9);
        KnifeRow row;
        row.modelo = "Bowie";
        row.fotos = {backupPicture(Qt::red), QStringLiteral("texto"), QVariant(), QVariant()};
        file.addKnife(row);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Erro ao carregar foto2 da faca 1: foto2 holds a QString"));
        const auto photos = await(LocalDatabase::loadKnifeImagesSafe(1));
        QCOMPARE(photos.size(), 4);
        QVERIFY(photos[0] && !photos[1] && !photos[2] && !photos[3]);
        QCOMPARE(await(LocalDatabase::loadKnifeImagesSafe(99)), QList<std::optional<QByteArray>>(4));
    }

    // Files from outside: what the check before installing says of them.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kind");
        const int notADatabase = int(LocalDatabaseError::Kind::NotADatabase);
        const int damaged = int(LocalDatabaseError::Kind::Damaged);
        QTest::newRow("random bytes") << "random" << notADatabase;
        QTest::newRow("empty file") << "empty" << notADatabase;
        QTest::newRow("truncated database") << "truncated" << damaged;
        QTest::newRow("knifes is a view") << "view" << damaged;
        QTest::newRow("clients missing") << "missing" << damaged;
        QTest::newRow("sound backup") << "none" << -1;
    }
    void refusedFiles()
    {
        QFETCH(QString, damage);
        QFETCH(int, kind);
        const QString path = m_dir->filePath("chosen.db");
        BackupFile file(path);
        if (damage == "random" || damage == "empty") {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            if (damage == "random") {
                QByteArray bytes(64 * 1024, '\0');
                QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                raw.write(bytes);
            }
        } else {
            fillBackup(file, 2, 2, 40);
            if (damage == "truncated") {
                QFile raw(path);
                QVERIFY(raw.size() > 8192);
                QVERIFY(raw.resize(raw.size() / 2));
            } else if (damage == "view") {
                file.sql("DROP TABLE knifes");
                file.sql("CREATE VIEW knifes AS SELECT id, nome AS modelo FROM clients");
            } else if (damage == "missing") {
                file.sql("DROP TABLE clients");
            }
        }
        QCOMPARE(errorKind(LocalDatabase::checkFile(path)), kind);
    }

    void wrongTypeFailsTheRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("text in an integer column") << "UPDATE knifes SET valorCompraReais = 'mil' WHERE id = 2";
        QTest::newRow("real in an integer column") << "UPDATE knifes SET idFornecedor = 1.5 WHERE id = 2";
        QTest::newRow("picture in a text column") << "UPDATE knifes SET modelo = x'00ff' WHERE id = 2";
    }
    void wrongTypeFailsTheRead()
    {
        QFETCH(QString, statement);
        BackupFile file = localFile();
        fillBackup(file, 0, 1, 3);
        file.sql(statement);
        QCOMPARE(errorKind(LocalDatabase::checkFile(file.path())), -1);
        QCOMPARE(errorKind(LocalDatabase::readKnifes()), int(LocalDatabaseError::Kind::Damaged));
    }
};

QTEST_MAIN(TestLocalDatabase)
#include "test_local_database.moc"
