// Restoring backups of the old local database into a real vorak-server, each
// case with a fresh account of the sign-in emulator: what is created and
// reported, a refused record, Cancel, the previous database kept beside the
// new one, and files that are refused before anything is replaced. Needs
// FIREBASE_AUTH_EMULATOR_HOST (scripts/test starts the emulator).

#include "folder_paths.h"
#include "backup_fixture.h"
#include "coro_test.h"
#include "fake_facilities.h"
#include "memory_credential_store.h"
#include "server_process.h"

#include "helpers/localization.h"
#include "models/auth_users.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "platform/credential_store.h"
#include "platform/file_picker.h"
#include "platform/paths.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth_user_service.h"
#include "services/client_service.h"
#include "services/database/backup_restore.h"
#include "services/database/local_database.h"
#include "services/knife_service.h"
#include "services/supplier_service.h"
#include "utils/deployment_settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ChosenFile : public FilePicker
{
public:
    QStringList answer;
    QStringList filters;
    QCoro::Task<QStringList> pickImages(bool) override { co_return {}; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList nameFilters, bool) override
    {
        filters = nameFilters;
        co_return answer;
    }
};

// Records what the restore shows; can decline the confirmation and press
// Cancel when a progress dialog reaches a given position.
class RecordingView : public RestoreView
{
public:
    QStringList events;
    bool goOn = true;
    QString cancelAt; // "phase:value"
    std::optional<RestoreCounts> confirmed;
    QString report;
    QString reportTitle;
    QString failure;
    std::function<void()> cancel;
    Phase phase = Phase::Clients;

    bool giveUpOnOverlay = false; // presses the overlay's way out as soon as it offers one
    void showOverlay(const QString& text) override { events << QStringLiteral("overlay ") + text; }
    void showCancellableOverlay(const QString& text, std::function<void()> giveUp) override
    {
        showOverlay(text);
        if (giveUpOnOverlay)
            giveUp();
    }
    void hideOverlay() override { events << QStringLiteral("hide"); }
    QCoro::Task<bool> confirmRestore(RestoreCounts inFile) override
    {
        confirmed = inFile;
        events << QStringLiteral("confirm");
        co_return goOn;
    }
    void openProgress(Phase p, int maximum, std::function<void()> onCancel) override
    {
        phase = p;
        cancel = std::move(onCancel);
        events << QStringLiteral("progress %1 of %2").arg(int(p)).arg(maximum);
    }
    void setProgress(int value) override
    {
        if (cancelAt == QStringLiteral("%1:%2").arg(int(phase)).arg(value))
            cancel();
    }
    void closeProgress() override { events << QStringLiteral("close"); }
    QCoro::Task<> showReport(QString title, QString message) override
    {
        reportTitle = title;
        report = message;
        events << QStringLiteral("report");
        co_return;
    }
    QCoro::Task<> showFailure(QString message) override
    {
        failure = message;
        events << QStringLiteral("failure");
        co_return;
    }
};

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class RestoreEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    ServerProcess m_server;
    FakePlatform m_platform;
    std::shared_ptr<FolderPaths> m_paths = std::make_shared<FolderPaths>();
    std::shared_ptr<FolderSqlite> m_sqlite = std::make_shared<FolderSqlite>();
    std::shared_ptr<ChosenFile> m_picker = std::make_shared<ChosenFile>();
    std::unique_ptr<FirebaseAuthClient> m_auth;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<AuthUsers> m_user;
    std::shared_ptr<RecordingView> m_view;

    static QString emulatorHost() { return qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST"); }

    QString chosenPath(const QString& name) const { return m_dir->filePath(QStringLiteral("chosen/") + name); }

    // The local database as an earlier restore left it: one client "Antigo".
    void givePreviousDatabase()
    {
        BackupFile previous(LocalDatabase::databasePath());
        previous.create(9);
        previous.addContact(QStringLiteral("clients"), {QStringLiteral("Antigo"), QStringLiteral("Dado")});
    }

    std::optional<RestoreCounts> restore() { return await(BackupRestore::uploadContacts(m_user, m_view), 120000); }

private slots:
    void initTestCase()
    {
        VORAK_REQUIRE_TEST_STORE();
        if (emulatorHost().isEmpty())
            QSKIP("FIREBASE_AUTH_EMULATOR_HOST is not set (scripts/test starts the sign-in emulator)");
        if (httpCall("GET", QStringLiteral("http://") + emulatorHost() + QStringLiteral("/")).status != 200)
            QSKIP("The sign-in emulator does not answer");
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.start(m_data.path()));
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());

        m_platform.registry.provide<Paths>(m_paths);
        m_platform.registry.provide<SqliteAccess>(m_sqlite);
        m_platform.registry.provide<FilePicker>(m_picker);
        m_platform.registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
        Localization::instance().initialize(); // pt_BR
        FirebaseAuthClient::Settings settings;
        settings.apiKey = DeploymentSettings::current().firebase.apiKey;
        settings.emulatorHost = emulatorHost();
        m_auth = std::make_unique<FirebaseAuthClient>(settings);
        SignInSession::setCurrent(m_auth.get());
    }

    void cleanupTestCase() { SignInSession::setCurrent(nullptr); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("chosen")));
        m_sqlite->folder = m_dir->filePath("databases");
        m_paths->folder = m_dir->path();
        QVERIFY(QDir().mkpath(m_sqlite->folder));
        m_view = std::make_shared<RecordingView>();
        // A fresh account per case: the counts on the server are this case's alone.
        const QString email = QStringLiteral("restore.%1@example.com").arg(QDateTime::currentMSecsSinceEpoch());
        const auto signedUp = runTask(m_auth->createUserWithEmailAndPassword(email, QStringLiteral("secret123")));
        QVERIFY2(signedUp->error.empty(), signedUp->error.c_str());
        const auto envelope = await(AuthUserService::get());
        QVERIFY(envelope && envelope->authUser);
        m_user = *envelope->authUser;
    }

    void cleanup()
    {
        (void)runTask(LocalDatabase::close());
        if (m_auth && m_auth->currentUser())
            (void)runTask(m_auth->deleteAccount());
        m_dir.reset();
    }

    void restoresEveryRecordAndReports()
    {
        givePreviousDatabase();
        BackupFile backup(chosenPath("vorak_brovantil.db"));
        fillBackup(backup, 3, 2, 5);
        m_picker->answer = {backup.path()};

        // The home screen reloads its tab when this count moved.
        const int restores = BackupRestore::restoresWithRecordsCount();
        QCOMPARE(restore(), std::optional<RestoreCounts>(RestoreCounts{3, 2, 5}));
        QCOMPARE(BackupRestore::restoresWithRecordsCount(), restores + 1);
        QCOMPARE(m_picker->filters, QStringList{"Arquivos de backup (*.db)"});
        QCOMPARE(m_view->reportTitle, QStringLiteral("Backup restaurado com sucesso"));
        QCOMPARE(m_view->report, QStringLiteral("Cliente 3.\nFornecedor 2.\nFaca 5.\n"));
        QCOMPARE(m_view->confirmed, std::optional<RestoreCounts>(RestoreCounts{3, 2, 5}));
        QCOMPARE(m_view->events,
                 QStringList({"overlay Carregando...", "hide", "overlay Carregando...", "hide", "confirm",
                              "overlay Carregando os clientes", "hide", "overlay Carregando os fornecedores", "hide",
                              "progress 0 of 3", "close", "progress 1 of 2", "close", "overlay Carregando as facas",
                              "hide", "progress 2 of 5", "close", "report"}));

        // The previous database lies beside the new one.
        BackupFile kept(BackupRestore::backupPath());
        QCOMPARE(kept.value("SELECT nome FROM clients").toString(), QStringLiteral("Antigo"));
        QCOMPARE(BackupFile(LocalDatabase::databasePath()).value("SELECT count(*) FROM knifes").toInt(), 5);

        // Each knife arrives with its supplier's new server id and its photos.
        const auto suppliers = await(SupplierService::getSuppliers(m_user));
        QCOMPARE(suppliers.size(), 2);
        QHash<QString, QString> supplierIds;
        for (const auto& s : suppliers)
            supplierIds.insert(*s->firstName, *s->id);
        const auto clients = await(ClientService::getClients(m_user));
        QCOMPARE(clients.size(), 3);
        const auto knifes = await(KnifeService::getKnifes(m_user));
        QCOMPARE(knifes.size(), 5);
        for (const auto& knife : knifes) {
            const int number = knife->model->section(' ', 1).toInt();
            QVERIFY(knife->supplier && knife->supplier->id);
            QCOMPARE(*knife->supplier->id, supplierIds.value(QStringLiteral("Ferraria%1").arg((number - 1) % 2 + 1)));
            QCOMPARE(knife->purchaseValueBRL, std::optional<double>((10000 + number - 1) / 100.0));
            QCOMPARE(knife->photos ? knife->photos->size() : 0, 2);
            QVERIFY(knife->classification);
        }
    }

    void refusedRecordIsNotCounted()
    {
        BackupFile backup(chosenPath("backup.db"));
        fillBackup(backup, 3, 2, 5);
        // Longer than any text the server takes: the second client is refused.
        backup.sql(QStringLiteral("UPDATE clients SET notas = '%1' WHERE id = 2").arg(QString(20001, u'x')));
        m_picker->answer = {backup.path()};

        QCOMPARE(restore(), std::optional<RestoreCounts>(RestoreCounts{2, 2, 5}));
        QCOMPARE(m_view->report, QStringLiteral("Cliente 2.\nFornecedor 2.\nFaca 5.\n"));
        QCOMPARE(await(ClientService::getClients(m_user)).size(), 2);
    }

    void cancelStopsAfterTheRecordInFlight()
    {
        BackupFile backup(chosenPath("backup.db"));
        fillBackup(backup, 3, 2, 5);
        m_picker->answer = {backup.path()};
        m_view->cancelAt = QStringLiteral("0:2"); // Cancel while the second client goes

        QCOMPARE(restore(), std::optional<RestoreCounts>(RestoreCounts{2, 0, 0}));
        QCOMPARE(m_view->events.mid(m_view->events.indexOf("progress 0 of 3")),
                 QStringList({"progress 0 of 3", "close", "report"}));
        QCOMPARE(m_view->report, QStringLiteral("Cliente 2.\nFornecedor 0.\nFaca 0.\n"));
        QCOMPARE(await(SupplierService::getSuppliers(m_user)).size(), 0);
    }

    void nothingIsSentWhenDeclined()
    {
        BackupFile backup(chosenPath("backup.db"));
        fillBackup(backup, 3, 2, 5);
        m_picker->answer = {backup.path()};
        m_view->goOn = false;

        const int restores = BackupRestore::restoresWithRecordsCount();
        QCOMPARE(restore(), std::nullopt);
        QCOMPARE(BackupRestore::restoresWithRecordsCount(), restores);
        QCOMPARE(m_view->events.last(), QStringLiteral("confirm"));
        QCOMPARE(await(ClientService::getClients(m_user)).size(), 0);
    }

    // Whatever the chosen file, the local database stays as it was.
    void refusedFilesLeaveTheLocalDatabase_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled dialog") << ""
                                          << "";
        QTest::newRow("name not ending in .db") << "backup.DB"
                                                << "backupNotDbFile";
        QTest::newRow("not a database") << "random.db"
                                        << "backupNotADatabase";
        QTest::newRow("text in an integer column") << "wrongtype.db"
                                                   << "backupDamaged";
        QTest::newRow("cannot be read") << "missing.db"
                                        << "backupCopyFailed";
        QTest::newRow("given up while copying") << "givenup.db"
                                                << "";
    }
    void refusedFilesLeaveTheLocalDatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        givePreviousDatabase();
        const QByteArray before = fileHash(LocalDatabase::databasePath());
        const QString path = chosenPath(file);
        if (file == QLatin1String("backup.DB") || file == QLatin1String("wrongtype.db")) {
            BackupFile backup(path);
            fillBackup(backup, 1, 1, 2);
            backup.sql(QStringLiteral("UPDATE knifes SET taxaUSD = 'cinco' WHERE id = 2"));
        } else if (file == QLatin1String("givenup.db")) {
            BackupFile backup(path);
            fillBackup(backup, 1, 1, 2);
            m_view->giveUpOnOverlay = true;
        } else if (file == QLatin1String("random.db")) {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write(QByteArray(4096, 'z'));
        }
        m_picker->answer = file.isEmpty() ? QStringList() : QStringList{path};

        QCOMPARE(restore(), std::nullopt);
        QCOMPARE(m_view->failure, message.isEmpty() ? QString() : i18n(message));
        QVERIFY(!m_view->events.contains("confirm"));
        QCOMPARE(fileHash(LocalDatabase::databasePath()), before);
        QVERIFY(!QFile::exists(LocalDatabase::databasePath() + QStringLiteral(".incoming")));
        QCOMPARE(await(ClientService::getClients(m_user)).size(), 0);
    }
};

QTEST_MAIN(RestoreEndToEndTest)
#include "test_restore_e2e.moc"
