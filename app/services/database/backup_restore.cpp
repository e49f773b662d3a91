/*
 * Restores a user's data from a backup database file. backupDownload copies a picked .db file
 * beside the local database, checks it, and swaps it in, keeping the previous database as a backup
 * it can put back. uploadContacts drives the whole restore through a RestoreView: it installs the
 * file, reads clients, suppliers and knives from it, asks for confirmation, converts the rows,
 * posts them phase by phase, and reports the counts. Disk-heavy steps run on QtConcurrent threads
 * while the coroutine awaits them.
 */
#include "services/database/backup_restore.h"

#include "helpers/localization.h"
#include "helpers/logging.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "services/classification_service.h"
#include "services/client_service.h"
#include "services/database/local_database.h"
#include "services/knife_service.h"
#include "services/supplier_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

using Install = BackupRestore::Install;

// GivenUp means the shared flag was seen set between pieces. Failed covers any open, read, write
// or flush error.
enum class Copy { Done, GivenUp, Failed };

// QFile::copy in pieces, so a copy of gigabytes can be given up.
Copy copyFile(const QString& source, const QString& target, const std::atomic_bool& cancelled)
{
    QFile from(source);
    QFile to(target);
    if (!from.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp).noquote() << "The backup could not be read:" << from.errorString();
        return Copy::Failed;
    }
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcApp).noquote() << "The backup could not be copied:" << to.errorString();
        return Copy::Failed;
    }
    // The flag is checked once per 4 MiB piece, so a cancel takes effect after at most one more
    // piece is read and written.
    QByteArray piece(4 * 1024 * 1024, Qt::Uninitialized);
    while (true) {
        if (cancelled)
            return Copy::GivenUp;
        const qint64 read = from.read(piece.data(), piece.size());
        if (read < 0) {
            qCWarning(lcApp).noquote() << "The backup could not be read:" << from.errorString();
            return Copy::Failed;
        }
        // read() returns 0 at end of file, so an empty source gives an empty target and Done.
        if (read == 0)
            break;
        if (to.write(piece.constData(), read) != read) {
            qCWarning(lcApp).noquote() << "The backup could not be copied:" << to.errorString();
            return Copy::Failed;
        }
    }
    // Flushing before returning Done lets a failure to write buffered bytes be reported as Failed.
    if (!to.flush()) {
        qCWarning(lcApp).noquote() << "The backup could not be copied:" << to.errorString();
        return Copy::Failed;
    }
    return Copy::Done;
}

QString incomingPath()
{
    // The copy sits in the database's own directory under a fixed name, so a new copy replaces any
    // leftover.
    return LocalDatabase::databasePath() + QStringLiteral(".incoming");
}

// Maps a checking or opening error onto the outcome shown to the user. Kind::Failed, and any value
// outside the listed kinds, gives Install::Failed.
Install installFailure(const LocalDatabaseError& error)
{
    switch (error.kind()) {
    case LocalDatabaseError::Kind::NotADatabase:
        return Install::NotADatabase;
    case LocalDatabaseError::Kind::Damaged:
        return Install::Damaged;
    case LocalDatabaseError::Kind::Failed:
        break;
    }
    return Install::Failed;
}

// Sends `count` records one at a time behind a progress dialog; each answer
// arrives before the next record goes. Cancel stops after the record in
// flight. An error ends the phase with what was created so far.
QCoro::Task<int> sendAll(std::shared_ptr<RestoreView> view, RestoreView::Phase phase, int count,
                         std::function<QCoro::Task<bool>(int)> sendOne, std::shared_ptr<bool> cancelled)
{
    // With nothing to send, or after a cancel in an earlier phase, this returns 0 without opening
    // a dialog.
    int created = 0;
    if (count == 0 || *cancelled)
        co_return created;
    // The cancel button only sets the shared flag. The loop sees it before the next record, and
    // later phases see it too.
    view->openProgress(phase, count, [cancelled] { *cancelled = true; });
    try {
        for (int i = 0; i < count && !*cancelled; ++i) {
            // Progress counts from 1: with a count of 3 it shows 1, 2 and 3 as each record goes.
            view->setProgress(i + 1);
            auto sending = sendOne(i);
            // A send that answers false is not counted, but the loop carries on.
            if (co_await std::move(sending))
                ++created;
        }
    } catch (...) {
        logCaught("BackupRestore: sending phase");
    }
    view->closeProgress();
    co_return created;
}

template <class Record, class Row>
QCoro::Task<QList<std::shared_ptr<Record>>> convertContacts(std::shared_ptr<AuthUsers> user, QList<Row> rows,
                                                            QCoro::Task<Record> (*convert)(std::shared_ptr<AuthUsers>,
                                                                                           Row))
{
    QList<std::shared_ptr<Record>> records;
    records.reserve(rows.size());
    // rows is taken by value so that each row can be moved into convert. Records keep the rows'
    // order.
    for (Row& row : rows) {
        // Built apart from the co_await: g++ 12 may destroy a temporary inside it twice.
        auto converting = convert(user, std::move(row));
        Record record = co_await std::move(converting);
        records << std::make_shared<Record>(std::move(record));
    }
    co_return records;
}

} // namespace

namespace {
// Only the coroutine code touches these file-scope values; the QtConcurrent lambdas never do.
bool restoreRunning = false;
// Counts restores that created at least one record; nothing here resets it.
int restoresWithRecords = 0;

// Marks a restore as running for as long as it lives, whatever path it ends by.
struct RunningRestore
{
    RunningRestore() { restoreRunning = true; }
    ~RunningRestore() { restoreRunning = false; }
    RunningRestore(const RunningRestore&) = delete;
    RunningRestore& operator=(const RunningRestore&) = delete;
};
} // namespace

bool BackupRestore::isRunning()
{
    return restoreRunning;
}

int BackupRestore::restoresWithRecordsCount()
{
    return restoresWithRecords;
}

QString BackupRestore::backupPath()
{
    // The previous database is kept under this path while a new one is installed. Each install
    // first removes any older backup.
    return LocalDatabase::databasePath() + QStringLiteral("_backup");
}

QCoro::Task<BackupRestore::Install> BackupRestore::backupDownload(std::shared_ptr<std::atomic_bool> cancelled)
{
    // A caller may pass no flag; the private one made here is never set.
    if (!cancelled)
        cancelled = std::make_shared<std::atomic_bool>(false);
    const QString title = i18n(QStringLiteral("restoreBackup"));
    const QStringList filters{i18n(QStringLiteral("backupFiles")) + QStringLiteral(" (*.db)")};
    auto picking = facility<FilePicker>().pickFiles(title, filters, false);
    const QStringList chosen = co_await std::move(picking);
    // An empty pick means the dialog was dismissed.
    if (chosen.isEmpty())
        co_return Install::Cancelled;
    const QString source = chosen.first();
    // Only the file name's ending is checked here; the content is checked after the copy.
    if (!QFileInfo(source).fileName().endsWith(QLatin1String(".db")))
        co_return Install::NotDbName;

    const QString target = LocalDatabase::databasePath();
    const QString incoming = incomingPath();
    // The copy goes beside the database first and is checked there, so that
    // nothing is replaced for a file that cannot be used.
    const auto copying = QtConcurrent::run([source, incoming, cancelled] {
        QDir().mkpath(QFileInfo(incoming).absolutePath());
        QFile::remove(incoming);
        const Copy copied = copyFile(source, incoming, *cancelled);
        // A copy that was given up or failed leaves no .incoming file behind.
        if (copied != Copy::Done)
            QFile::remove(incoming);
        return copied;
    });
    const Copy copied = co_await copying;
    if (copied == Copy::GivenUp)
        co_return Install::Cancelled;
    if (copied == Copy::Failed)
        co_return Install::CopyFailed;

    // The check's outcome is carried out of the catch because C++ forbids co_await inside a
    // handler, and the removal below must be awaited.
    std::optional<Install> refused;
    try {
        auto checking = LocalDatabase::checkFile(incoming);
        co_await std::move(checking);
    } catch (const LocalDatabaseError& e) {
        qCWarning(lcApp).noquote() << "The chosen backup is refused:" << e.what();
        refused = installFailure(e);
    }
    // A cancel pressed during the check is still honoured here, the last point before the current
    // database is touched.
    if (!refused && *cancelled)
        refused = Install::Cancelled;
    if (refused) {
        const auto removing = QtConcurrent::run([incoming] { QFile::remove(incoming); });
        co_await removing;
        co_return *refused;
    }

    // The database is closed before its file is renamed away.
    co_await LocalDatabase::close();
    // Decided before the swap, so restorePrevious later knows whether there is a file to bring
    // back.
    const bool hadPrevious = QFileInfo::exists(target);
    // Renames and removals of files this large can wait on the disk: not on this thread.
    const auto swapping = QtConcurrent::run([target, incoming, backup = backupPath(), hadPrevious] {
        // The order is: remove the old backup, rename the database to the backup path, then rename
        // the incoming file onto the database path. A failure at any step removes the incoming
        // file and undoes the earlier renames.
        if (hadPrevious) {
            QFile::remove(backup);
            if (!QFile::rename(target, backup)) {
                qCWarning(lcApp) << "The local database could not be kept as its backup";
                QFile::remove(incoming);
                return false;
            }
        }
        if (!QFile::rename(incoming, target)) {
            qCWarning(lcApp) << "The backup could not take the local database's place";
            QFile::remove(incoming);
            if (hadPrevious)
                QFile::rename(backup, target);
            return false;
        }
        return true;
    });
    if (!co_await swapping)
        co_return Install::Failed;
    // Like refused above, kept outside the catch so the coroutine can await restorePrevious.
    std::optional<Install> failure;
    try {
        co_await LocalDatabase::recuperarBancoDados();
    } catch (const LocalDatabaseError& e) {
        qCWarning(lcApp).noquote() << "The installed backup could not be opened:" << e.what();
        failure = installFailure(e);
    }
    if (failure) {
        co_await restorePrevious(hadPrevious);
        co_return *failure;
    }
    co_return Install::Installed;
}

// Closes the database and deletes whatever is at its path, then renames the kept backup back.
// Without a previous database, the path is simply left empty.
QCoro::Task<> BackupRestore::restorePrevious(bool hadPrevious)
{
    co_await LocalDatabase::close();
    const auto putting =
        QtConcurrent::run([target = LocalDatabase::databasePath(), backup = backupPath(), hadPrevious] {
            QFile::remove(target);
            if (hadPrevious && !QFile::rename(backup, target))
                qCWarning(lcApp) << "The previous local database could not be put back";
        });
    co_await putting;
}

// Builds three lines, one per record type, each as a translated label, a space, the count and a
// full stop. Example: 2 clients, 0 suppliers and 5 knives give lines ending "2.", "0." and "5.".
QString BackupRestore::reportMessage(RestoreCounts created)
{
    return i18n(QStringLiteral("client")) + QStringLiteral(" ") + QString::number(created.clients) +
           QStringLiteral(".\n") + i18n(QStringLiteral("supplier")) + QStringLiteral(" ") +
           QString::number(created.suppliers) + QStringLiteral(".\n") + i18n(QStringLiteral("knife")) +
           QStringLiteral(" ") + QString::number(created.knifes) + QStringLiteral(".\n");
}

QString BackupRestore::failureMessage(Install outcome)
{
    // Installed and Cancelled give an empty message, since neither is a failure to report.
    switch (outcome) {
    case Install::Installed:
    case Install::Cancelled:
        return {};
    case Install::NotDbName:
        return i18n(QStringLiteral("backupNotDbFile"));
    case Install::NotADatabase:
        return i18n(QStringLiteral("backupNotADatabase"));
    case Install::Damaged:
        return i18n(QStringLiteral("backupDamaged"));
    case Install::CopyFailed:
        return i18n(QStringLiteral("backupCopyFailed"));
    case Install::Failed:
        break;
    }
    return i18n(QStringLiteral("backupInstallFailed"));
}

QCoro::Task<std::optional<RestoreCounts>> BackupRestore::uploadContacts(std::shared_ptr<AuthUsers> authUser,
                                                                        std::shared_ptr<RestoreView> view)
{
    // A restore started while another runs returns at once, without touching the view.
    if (restoreRunning)
        co_return std::nullopt;
    // Held until the coroutine ends, so restoreRunning drops back to false on every return and on
    // exceptions.
    const RunningRestore running;

    // Installing.
    const bool hadPrevious = QFileInfo::exists(LocalDatabase::databasePath());
    // Copying and checking a large file takes a while: the user may give up.
    const auto givenUp = std::make_shared<std::atomic_bool>(false);
    // The overlay's cancel only sets the flag; copyFile and backupDownload read it at their check
    // points.
    view->showCancellableOverlay(i18n(QStringLiteral("loading")), [givenUp] { *givenUp = true; });
    // Starts as Failed, so an exception while installing is reported as a failure.
    Install installed = Install::Failed;
    try {
        auto installing = backupDownload(givenUp);
        installed = co_await std::move(installing);
    } catch (...) {
        logCaught("BackupRestore: installing");
    }
    view->hideOverlay();
    // Given up once the file was in place: the user still sees nothing sent.
    if (installed == Install::Installed && *givenUp)
        co_return std::nullopt;
    if (installed != Install::Installed) {
        // Cancelled ends quietly; every other outcome is shown to the user first.
        if (installed != Install::Cancelled) {
            auto telling = view->showFailure(failureMessage(installed));
            co_await std::move(telling);
        }
        co_return std::nullopt;
    }

    // Reading. A file that passed the check can still hold a value of the
    // wrong type: it is damaged, and the previous database goes back.
    QList<ClientsDataOffline> clientRows;
    QList<SuppliersDataOffline> supplierRows;
    QList<KnifesDataOffline> knifeRows;
    view->showOverlay(i18n(QStringLiteral("loading")));
    // read becomes true only after all three reads succeed, so any exception from any of them puts
    // the previous database back.
    bool read = false;
    try {
        clientRows = co_await LocalDatabase::readClients();
        supplierRows = co_await LocalDatabase::readSuppliers();
        knifeRows = co_await LocalDatabase::readKnifes();
        read = true;
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "The backup could not be read:" << e.what();
    }
    view->hideOverlay();
    if (!read) {
        co_await restorePrevious(hadPrevious);
        auto telling = view->showFailure(failureMessage(Install::Damaged));
        co_await std::move(telling);
        co_return std::nullopt;
    }

    // Everything sent is created anew, so a file restored twice gives twins:
    // the user sees what the file holds and decides.
    const RestoreCounts inFile{int(clientRows.size()), int(supplierRows.size()), int(knifeRows.size())};
    if (!co_await view->confirmRestore(inFile))
        co_return std::nullopt;

    // Fetched once for all knives. A failure leaves the list empty.
    QList<std::shared_ptr<Classification>> classifications;
    try {
        classifications = co_await ClassificationService::getClassification();
    } catch (...) {
        // Knives then go without a classification.
        logCaught("BackupRestore: classifications");
    }

    view->showOverlay(QStringLiteral("Carregando os clientes"));
    auto convertingClients =
        convertContacts<Client, ClientsDataOffline>(authUser, std::move(clientRows), &Client::fromClientOffline);
    const QList<std::shared_ptr<Client>> clients = co_await std::move(convertingClients);
    view->hideOverlay();
    view->showOverlay(QStringLiteral("Carregando os fornecedores"));
    // The rows stay: the knives find their supplier through them.
    auto convertingSuppliers =
        convertContacts<Supplier, SuppliersDataOffline>(authUser, supplierRows, &Supplier::fromSupplierOffline);
    const QList<std::shared_ptr<Supplier>> suppliers = co_await std::move(convertingSuppliers);
    view->hideOverlay();
    // Each kept supplier row's foto is reset after conversion, so those photos are not held
    // through the knife phase.
    for (SuppliersDataOffline& row : supplierRows)
        row.foto.reset();

    RestoreCounts created;
    // One flag serves all three phases: a cancel during clients makes the supplier and knife
    // phases return 0 at once.
    auto cancelled = std::make_shared<bool>(false);
    auto clientPhase = sendAll(
        view, RestoreView::Phase::Clients, int(clients.size()),
        [clients](int i) -> QCoro::Task<bool> {
            auto posting = ClientService::post(clients.at(i));
            co_return (co_await std::move(posting)).has_value();
        },
        cancelled);
    created.clients = co_await std::move(clientPhase);
    auto supplierPhase = sendAll(
        view, RestoreView::Phase::Suppliers, int(suppliers.size()),
        [suppliers](int i) -> QCoro::Task<bool> {
            auto posting = SupplierService::post(suppliers.at(i));
            co_return (co_await std::move(posting)).has_value();
        },
        cancelled);
    created.suppliers = co_await std::move(supplierPhase);

    // After a cancel, the supplier fetch and the knife phase are both skipped.
    if (!*cancelled) {
        // Fetched after the supplier phase, so the list includes the suppliers just posted.
        QList<std::shared_ptr<Supplier>> serverSuppliers;
        try {
            auto fetching = SupplierService::getSuppliers(authUser);
            serverSuppliers = co_await std::move(fetching);
        } catch (...) {
            // Knives then go without a supplier.
            logCaught("BackupRestore: suppliers");
        }

        // The photos are read and converted only when their knife is sent,
        // so one knife's photos are held at a time whatever the file's size.
        view->showOverlay(QStringLiteral("Carregando as facas"));
        QList<std::shared_ptr<Knife>> knifes;
        knifes.reserve(knifeRows.size());
        for (const KnifesDataOffline& row : std::as_const(knifeRows))
            knifes << std::make_shared<Knife>(
                Knife::fromKnifeOfflineFields(authUser, classifications, row, supplierRows, serverSuppliers));
        view->hideOverlay();

        // Row ids, with 0 where a row has none. They are indexed like knifes, so offlinePhotos
        // reads the photos of the same row.
        QList<qint64> ids;
        for (const KnifesDataOffline& row : std::as_const(knifeRows))
            ids << row.id.value_or(0);
        auto knifePhase = sendAll(
            view, RestoreView::Phase::Knifes, int(knifes.size()),
            [knifes, ids](int i) -> QCoro::Task<bool> {
                const std::shared_ptr<Knife> knife = knifes.at(i);
                auto reading = Knife::offlinePhotos(ids.at(i));
                knife->photos = co_await std::move(reading);
                auto posting = KnifeService::post(knife);
                const bool sent = (co_await std::move(posting)).has_value();
                knife->photos.reset();
                co_return sent;
            },
            cancelled);
        created.knifes = co_await std::move(knifePhase);
    }

    // The same value-initialised RestoreCounts that created started from, so only a restore that
    // changed a count is counted.
    if (created != RestoreCounts{})
        ++restoresWithRecords;
    // The report is shown even when nothing was created or the user cancelled partway, with the
    // counts reached.
    auto reporting = view->showReport(i18n(QStringLiteral("backupRestoredSuccessfully")), reportMessage(created));
    co_await std::move(reporting);
    co_return created;
}
