#pragma once

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AuthUsers;

// How many clients, suppliers and knives: in a file, or created on the server.
struct RestoreCounts
{
    int clients = 0;
    int suppliers = 0;
    int knifes = 0;

    bool operator==(const RestoreCounts&) const = default;
};

// What a restore shows. The settings screen implements it with its overlay
// and dialogs; every method is called on the user-interface thread.
class RestoreView
{
public:
    enum class Phase { Clients, Suppliers, Knifes };

    virtual ~RestoreView() = default;
    virtual void showOverlay(const QString& text) = 0;
    // The same with a way out: giving up takes the overlay down and calls `cancel`.
    virtual void showCancellableOverlay(const QString& text, std::function<void()> cancel)
    {
        static_cast<void>(cancel);
        showOverlay(text);
    }
    virtual void hideOverlay() = 0;
    // Tells what the file holds before anything is sent; true to go on.
    virtual QCoro::Task<bool> confirmRestore(RestoreCounts inFile) = 0;
    // A progress dialog for a sending phase, at 0 of `maximum`; its Cancel
    // button calls `onCancel`.
    virtual void openProgress(Phase phase, int maximum, std::function<void()> onCancel) = 0;
    virtual void setProgress(int value) = 0;
    virtual void closeProgress() = 0;
    // The report of what was created, closed only by its button.
    virtual QCoro::Task<> showReport(QString title, QString message) = 0;
    // Why the restore could not start.
    virtual QCoro::Task<> showFailure(QString message) = 0;
};

// Restores a backup of the old local database into the signed-in user's
// account: the chosen file takes the local database's place (the previous
// one kept beside it as "…_backup"), its clients, suppliers and knives are
// converted and created on the server one at a time.
class BackupRestore
{
public:
    enum class Install {
        Installed,
        Cancelled,    // the file dialog was closed: nothing is said
        NotDbName,    // the chosen name does not end in ".db"
        NotADatabase, // no SQLite database
        Damaged,      // fails the integrity check or the expected tables
        CopyFailed,   // could not be copied beside the local database
        Failed,       // could not take the local database's place
    };

    // Installs a chosen backup as the local database and opens it (upgrading
    // it). The file is checked before anything is replaced; if it cannot be
    // opened once in place, the previous database is put back.
    // Setting `cancelled` stops the copy and the check: nothing is replaced.
    static QCoro::Task<Install> backupDownload(std::shared_ptr<std::atomic_bool> cancelled = {});
    // Takes the installed file away and puts the database kept as "…_backup"
    // back in its place when there was one.
    static QCoro::Task<> restorePrevious(bool hadPrevious);

    // The whole restore. Answers what was created, or nothing when it stopped
    // before sending (cancelled, refused file, declined confirmation) or when
    // another restore is running: a second one would send the same records again.
    static QCoro::Task<std::optional<RestoreCounts>> uploadContacts(std::shared_ptr<AuthUsers> authUser,
                                                                    std::shared_ptr<RestoreView> view);

    static bool isRunning();
    // How many restores of this process created records: screens that list
    // them reload when it changed.
    static int restoresWithRecordsCount();
    // "Cliente 3.\nFornecedor 2.\nFaca 5.\n" in the current language.
    static QString reportMessage(RestoreCounts created);
    // The message for an install that failed; empty for a cancelled dialog and success.
    static QString failureMessage(Install outcome);
    static QString backupPath();
};
