// The backup restore end to end against a local vorak-server, signed in to
// the sign-in emulator: a generated backup (by default 1,000 knives with four
// 2-megapixel photos each, 300 clients and 100 suppliers) is restored as the
// settings menu does it, and the run reports its wall time, the application's
// share of CPU time, its peak RSS and the longest stall of its event loop.
//
//   FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9099 build/bin/bench_restore [knifes clients suppliers]
//
// The backup is written by a child process of this program, so the peak RSS
// measured here is the restore's own.

#include "emulator_account.h"
#include "folder_paths.h"
#include "backup_fixture.h"
#include "coro_test.h"
#include "fake_facilities.h"
#include "memory_credential_store.h"
#include "server_process.h"

#include "helpers/localization.h"
#include "models/auth_users.h"
#include "platform/credential_store.h"
#include "platform/file_picker.h"
#include "platform/paths.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth_user_service.h"
#include "services/database/backup_restore.h"
#include "services/database/local_database.h"
#include "utils/deployment_settings.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

class ChosenFile : public FilePicker
{
public:
    QString path;
    QCoro::Task<QStringList> pickImages(bool) override { co_return {}; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList, bool) override { co_return {path}; }
};

// Goes on at the confirmation and prints each phase as it starts.
class HeadlessView : public RestoreView
{
public:
    // The counts shown at the confirmation, printed at the end beside the counts actually created.
    RestoreCounts inFile;
    QString report;
    QString failure;
    // The phase now running, read by the ticker to name the phase in which the longest stall
    // happened; it reads "installing" until the first overlay or progress call.
    QString stage = QStringLiteral("installing");
    void showOverlay(const QString& text) override
    {
        stage = text;
        std::printf("  %s\n", qPrintable(text));
    }
    void hideOverlay() override {}
    // Records the counts and always accepts, so the restore goes on with no one answering.
    QCoro::Task<bool> confirmRestore(RestoreCounts counts) override
    {
        inFile = counts;
        co_return true;
    }
    // The cancel callback is ignored. The flush makes each line appear as it happens even when
    // stdout is a pipe.
    void openProgress(Phase phase, int maximum, std::function<void()>) override
    {
        stage = QStringLiteral("sending phase %1").arg(int(phase));
        std::printf("  sending phase %d: %d records\n", int(phase), maximum);
        std::fflush(stdout);
    }
    void setProgress(int) override {}
    void closeProgress() override {}
    QCoro::Task<> showReport(QString, QString message) override
    {
        report = message;
        co_return;
    }
    QCoro::Task<> showFailure(QString message) override
    {
        failure = message;
        co_return;
    }
};

// A photo as a camera gives it: 1632 × 1224 (2 megapixels), shapes and
// grain, a JPEG of a few hundred kilobytes.
QByteArray cameraPhoto(int seed)
{
    QImage image(1632, 1224, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    // The hues are derived from the seed (seed * 37 % 360 and seed * 91 % 360), so each of the
    // twelve photos has a different gradient.
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    // The ellipses come from a generator seeded with seed, so the same seed always draws the same
    // photo.
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 160, random.bounded(80, 255)));
        painter.drawEllipse(QPoint(random.bounded(image.width()), random.bounded(image.height())),
                            random.bounded(20, 300), random.bounded(20, 300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(24) gives 0 to 23, so the grain runs from -12 to +11. qBound clamps each
            // channel to 0 to 255. The grain keeps the JPEG from compressing to almost nothing.
            const int grain = int(random.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                           qBound(0, qBlue(p) + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

int generate(const QString& path, int knifes, int clients, int suppliers)
{
    QList<QByteArray> photos;
    // Only twelve distinct photos exist. Knife i takes photos 4i to 4i+3 modulo 12, so knife 0
    // uses 0 to 3, knife 1 uses 4 to 7, knife 2 uses 8 to 11, and knife 3 repeats knife 0.
    for (int i = 0; i < 12; ++i)
        photos << cameraPhoto(i + 1);
    qint64 photoBytes = 0;
    for (const QByteArray& p : photos)
        photoBytes += p.size();
    std::printf("  photos of %lld KB on average\n", photoBytes / photos.size() / 1024);
    BackupFile file(path);
    file.create(9);
    const QByteArray contactPhoto = backupPicture(Qt::darkCyan, 640, 480, "JPEG");
    file.run([&](QSqlDatabase& db) {
        // All inserts share one transaction, committed at the end.
        db.transaction();
        for (int i = 0; i < clients; ++i)
            BackupFile::exec(db, "INSERT INTO clients (nome, sobrenome, email, foto) VALUES (?, ?, ?, ?)",
                             {QStringLiteral("Cliente%1").arg(i), QStringLiteral("Silva"),
                              QStringLiteral("c%1@example.com").arg(i), contactPhoto});
        for (int i = 0; i < suppliers; ++i)
            BackupFile::exec(db, "INSERT INTO suppliers (nome, sobrenome, foto) VALUES (?, ?, ?)",
                             {QStringLiteral("Ferraria%1").arg(i), QStringLiteral("Souza"), contactPhoto});
        for (int i = 0; i < knifes; ++i)
            BackupFile::exec(
                db,
                "INSERT INTO knifes (idFornecedor, modelo, codigoFaca, valorCompraReais, taxaUSD, "
                "sellingPrice, situation, idClassificacao, foto1, foto2, foto3, foto4) VALUES (?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?)",
                {qint64(i % suppliers + 1), QStringLiteral("Faca %1").arg(i), QStringLiteral("F%1").arg(i),
                 qint64(150000 + i), qint64(525), qint64(300000), QStringLiteral("inStock"), qint64(i % 5),
                 photos[(4 * i) % 12], photos[(4 * i + 1) % 12], photos[(4 * i + 2) % 12], photos[(4 * i + 3) % 12]});
        db.commit();
    });
    // Always 0, so the parent sees a failure only when the child cannot run or crashes.
    return 0;
}

// User plus system time of the whole process, worker threads included, so the share of the wall
// time can pass 100 %.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread only; the ticker calls it on the event loop's thread.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Peak resident size of this process since it started; RUSAGE_SELF leaves out the generating
// child.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set unconditionally, before the application object exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode takes exactly five arguments after the program: the flag, the path and the three
    // counts.
    if (args.size() == 6 && args[1] == QLatin1String("--generate"))
        return generate(args[2], args[3].toInt(), args[4].toInt(), args[5].toInt());
    // Optional positional counts; a non-number gives 0 through toInt.
    const int knifes = args.size() > 1 ? args[1].toInt() : 1000;
    const int clients = args.size() > 2 ? args[2].toInt() : 300;
    const int suppliers = args.size() > 3 ? args[3].toInt() : 100;

    // Status 2 separates a missing sign-in emulator from other failures.
    if (const auto missing = emulatorMissing()) {
        std::fprintf(stderr, "%s\n", *missing);
        return 2;
    }
    // The backup, server files and databases all live in this directory, which is removed when
    // main returns.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("server"));
    QDir().mkpath(dir.filePath("databases"));
    const QString backup = dir.filePath("backup.db");
    std::printf("Writing a backup of %d knives, %d clients, %d suppliers...\n", knifes, clients, suppliers);
    std::fflush(stdout);
    // The same executable in generate mode, run synchronously; its memory never joins this
    // process's peak.
    if (QProcess::execute(app.applicationFilePath(), {"--generate", backup, QString::number(knifes),
                                                      QString::number(clients), QString::number(suppliers)}) != 0)
        return 1;
    std::printf("  %lld MB\n", QFileInfo(backup).size() / (1024 * 1024));

    ServerProcess server;
    if (!server.start(dir.filePath("server")))
        return 1;
    // Set before any service reads the backend address.
    qputenv("VORAK_BACKEND_URL", server.baseUrl().toUtf8());

    FakePlatform platform;
    auto paths = std::make_shared<FolderPaths>();
    paths->folder = dir.path();
    auto sqlite = std::make_shared<FolderSqlite>();
    sqlite->folder = dir.filePath("databases");
    auto picker = std::make_shared<ChosenFile>();
    picker->path = backup;
    platform.registry.provide<Paths>(paths);
    platform.registry.provide<SqliteAccess>(sqlite);
    platform.registry.provide<FilePicker>(picker);
    platform.registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
    Localization::instance().initialize();
    // A new account for each run, deleted at the end.
    const std::unique_ptr<FirebaseAuthClient> auth = signUpFreshAccount(QStringLiteral("bench"));
    if (!auth)
        return 1;
    const auto envelope = runTask(AuthUserService::get());
    // Each level of the returned envelope is checked before it is dereferenced below.
    if (!envelope->value || !*envelope->value || !(*envelope->value)->authUser)
        return 1;
    const std::shared_ptr<AuthUsers> user = *(*envelope->value)->authUser;

    // The event loop's longest stall: the largest gap between ticks of a 5 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    int stallsOver50 = 0;
    int stallsOver100 = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QString longestStallStage;
    auto view = std::make_shared<HeadlessView>();
    // How much of the longest stall the event loop's thread spent working; the
    // rest it waited (for the processor on a busy machine, or blocked).
    double threadCpuAtTick = threadCpuMs();
    double longestStallWork = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the time since the previous tick, less the 5 ms interval: an on-time
        // tick gives about 0, a 120 ms gap gives 115.
        const qint64 stall = sinceTick.restart() - 5;
        const double cpuNow = threadCpuMs();
        if (stall > longestStall) {
            longestStall = stall;
            longestStallStage = view->stage;
            // The thread CPU spent between the previous tick and this one, for the longest gap
            // only.
            longestStallWork = cpuNow - threadCpuAtTick;
        }
        threadCpuAtTick = cpuNow;
        // The bool adds 1 or 0.
        stallsOver50 += stall > 50;
        stallsOver100 += stall > 100;
    });

    std::printf("Restoring...\n");
    std::fflush(stdout);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Started just before the ticker, so the first gap is measured from here.
    sinceTick.start();
    ticker.start();
    // A plain event loop: the tests' waiting helper sleeps between rounds,
    // which would count as stalls.
    QEventLoop loop;
    bool done = false;
    std::optional<RestoreCounts> result;
    std::string error;
    // Any exception is caught, so done is always set and the loop always quits.
    auto restoring = [&]() -> QCoro::Task<> {
        try {
            auto task = BackupRestore::uploadContacts(user, view);
            result = co_await std::move(task);
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
        loop.quit();
    };
    auto running = restoring();
    // If the coroutine finished without suspending, quit() came before exec() and would be lost;
    // the done check keeps exec() from waiting forever.
    if (!done)
        loop.exec();
    // Stopped first, so the report's own work adds no stall.
    ticker.stop();
    const double wallSeconds = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;

    // result stays empty after an exception or when the restore yields no counts.
    if (!result) {
        std::fprintf(stderr, "the restore did not finish: %s %s\n", error.c_str(), qPrintable(view->failure));
        return 1;
    }
    const RestoreCounts created = *result;
    std::printf("Created %d clients, %d suppliers, %d knives (file: %d, %d, %d)\n", created.clients, created.suppliers,
                created.knifes, view->inFile.clients, view->inFile.suppliers, view->inFile.knifes);
    std::printf("wall time            %.1f s\n", wallSeconds);
    std::printf("application CPU      %.1f s (%.0f %% of the wall time)\n", cpu, 100.0 * cpu / wallSeconds);
    std::printf("peak RSS             %.0f MB\n", peakRssKb() / 1024.0);
    std::printf("longest loop stall   %lld ms, in \"%s\", %.0f ms of it working (%d over 50 ms, %d over 100 ms)\n",
                longestStall, qPrintable(longestStallStage), longestStallWork, stallsOver50, stallsOver100);
    (void)runTask(auth->deleteAccount());
    SignInSession::setCurrent(nullptr);
    return 0;
}
