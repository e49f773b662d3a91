// The knife tab end to end with 10,000 knives: a local vorak-server seeded
// with 10,000 knives and 20 suppliers, a fresh account of the sign-in
// emulator, and the real knife page (real services, network manager and disk
// cache) drawn offscreen. It times the tab's list request to the first page
// drawn, and counts the bytes that crossed the socket both ways, in three
// cases: right after a write (one knife published or hidden, as the page does
// after a change), a revisit with no write (a revalidation: 304) and a visit
// with nothing kept on disk. Each case runs on loopback and through a link
// paced to 20 Mbit/s each way with 50 ms one-way latency; the table shows the
// median of the rounds. A last row repeats the revisit with Qt's stock disk
// cache in place of the application's.
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_knife_tab
//   FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9099 build-rel/bin/bench_knife_tab [rounds [knives [suppliers]]]
//
// Every request of the application goes through a proxy in a thread of this
// process, which counts bytes and notes when they pass; on loopback it only
// relays. "server" is from the request's last byte handed to the server to
// the answer's first byte; "wire" from the request to the answer's last byte
// handed to the application; "app" from there to the list shown (inflating
// the rest, the disk cache, decoding, sorting); "draw" the first page painted;
// "cpu" the time the event loop's thread worked in all (the figure to trust
// on a busy machine). The paced link has no slow start and no handshake (the
// connection is kept alive from the write), so a real link of that shape is
// somewhat slower. Where fresh memory is dear (some virtual machines),
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=134217728 shows how much of
// "app" goes to the kernel handing out pages for the 24 MB buffers.

#include "coro_test.h"
#include "fake_facilities.h"
#include "emulator_account.h"
#include "folder_paths.h"
#include "memory_credential_store.h"
#include "server_process.h"

#include "helpers/gzip_body.h"
#include "helpers/http_helper.h"
#include "helpers/localization.h"
#include "models/auth_users.h"
#include "models/knife.h"
#include "platform/credential_store.h"
#include "router/screen_arguments.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth_user_service.h"
#include "services/knife_service.h"
#include "utils/api_vorak_brovantil.h"
#include "utils/deployment_settings.h"
#include "views/knifes/knife_page.h"
#include "views/knifes/knife_table_view.h"
#include "widgets/progress_overlay.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <deque>
#include <future>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// What the proxy saw since the last reset; times in steady-clock nanoseconds, 0 = not yet.
struct LinkMarks
{
    std::atomic<qint64> upBytes{0};
    std::atomic<qint64> downBytes{0};
    std::atomic<qint64> requestHandedOn{0}; // last request byte written to the server
    std::atomic<qint64> answerFirstIn{0};   // first answer byte read from the server
    std::atomic<qint64> answerLastOut{0};   // last answer byte written to the application
    std::atomic<int> status{0};             // of the first answer

    void reset()
    {
        upBytes = 0;
        downBytes = 0;
        requestHandedOn = 0;
        answerFirstIn = 0;
        answerLastOut = 0;
        status = 0;
    }
};

struct LinkShape
{
    std::atomic<qint64> bitsPerSecond{0}; // 0: as fast as loopback
    std::atomic<qint64> latencyNs{0};     // one way
};

// One direction of a relayed connection: bytes leave at the link's rate, one
// after another, and arrive the latency later (a bucket that never saves up).
class Pipe : public QObject
{
public:
    Pipe(QTcpSocket* from, QTcpSocket* to, bool up, const LinkShape& shape, LinkMarks& marks, QObject* parent)
        : QObject(parent), m_from(from), m_to(to), m_up(up), m_shape(shape), m_marks(marks)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Pipe::flush);
        connect(from, &QTcpSocket::readyRead, this, &Pipe::take);
        connect(from, &QTcpSocket::disconnected, this, [this] {
            take();
            m_sourceClosed = true;
            flush();
        });
    }

private:
    struct Piece
    {
        qint64 due;
        QByteArray bytes;
    };

    void take()
    {
        const QByteArray data = m_from->readAll();
        if (data.isEmpty())
            return;
        const qint64 now = nowNs();
        if (m_up) {
            m_marks.upBytes += data.size();
        } else {
            m_marks.downBytes += data.size();
            qint64 unset = 0;
            if (m_marks.answerFirstIn.compare_exchange_strong(unset, now) && data.startsWith("HTTP/1."))
                m_marks.status = data.mid(9, 3).toInt();
        }
        const qint64 rate = m_shape.bitsPerSecond;
        const qint64 latency = m_shape.latencyNs;
        // Pieces of a few packets, so the far end sees a steady stream.
        constexpr qsizetype piece = 16 * 1024;
        for (qsizetype at = 0; at < data.size(); at += piece) {
            const QByteArray bytes = data.mid(at, piece);
            qint64 due = now;
            if (rate > 0) {
                const qint64 start = std::max(now, m_linkFree);
                m_linkFree = start + bytes.size() * 8 * qint64(1000000000) / rate;
                due = m_linkFree;
            }
            m_queue.push_back({due + latency, bytes});
        }
        flush();
    }

    void flush()
    {
        const qint64 now = nowNs();
        while (!m_queue.empty() && m_queue.front().due <= now) {
            m_to->write(m_queue.front().bytes);
            m_queue.pop_front();
            (m_up ? m_marks.requestHandedOn : m_marks.answerLastOut) = nowNs();
        }
        if (!m_queue.empty()) {
            const qint64 wait = m_queue.front().due - now;
            m_timer.start(int((wait + 999999) / 1000000));
        } else if (m_sourceClosed) {
            m_to->disconnectFromHost();
        }
    }

    QTcpSocket* m_from;
    QTcpSocket* m_to;
    bool m_up;
    const LinkShape& m_shape;
    LinkMarks& m_marks;
    std::deque<Piece> m_queue;
    qint64 m_linkFree = 0;
    bool m_sourceClosed = false;
    QTimer m_timer;
};

// One relayed connection: the application's socket, the server's, and a pipe
// each way. The pipes go first when it is deleted, so neither socket's last
// signals reach them.
class Relay : public QObject
{
public:
    Relay(QTcpSocket* client, QTcpSocket* server, const LinkShape& shape, LinkMarks& marks)
        : m_up(client, server, true, shape, marks, nullptr), m_down(server, client, false, shape, marks, nullptr)
    {
        client->setParent(this);
        server->setParent(this);
        connect(client, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    Pipe m_up;
    Pipe m_down;
};

// The proxy runs in its own thread, so the application's busy moments do not
// hold back the bytes on the wire.
class LinkThread : public QThread
{
public:
    LinkThread(quint16 serverPort) : m_serverPort(serverPort) {}
    LinkShape shape;
    LinkMarks marks;

    quint16 startListening()
    {
        std::future<quint16> port = m_port.get_future();
        start();
        return port.get();
    }

protected:
    void run() override
    {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            m_port.set_value(0);
            return;
        }
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, &listener] {
            while (QTcpSocket* client = listener.nextPendingConnection()) {
                auto* server = new QTcpSocket;
                server->connectToHost(QHostAddress::LocalHost, m_serverPort);
                // Loopback answers at once; this thread does nothing else meanwhile.
                if (!server->waitForConnected(5000)) {
                    delete server;
                    client->deleteLater();
                    continue;
                }
                new Relay(client, server, shape, marks);
            }
        });
        m_port.set_value(listener.serverPort());
        exec();
    }

private:
    quint16 m_serverPort;
    std::promise<quint16> m_port;
};

// Runs a task to its end on a plain event loop (the tests' waiting helper
// sleeps between rounds, which would add to the times).
void drive(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&](QCoro::Task<> inner) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper(std::move(task));
    if (!done) {
        QTimer::singleShot(180000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

struct Round
{
    double total = 0; // request to first page drawn
    double server = 0;
    double wire = 0;
    double app = 0;
    double draw = 0;
    double cpu = 0; // the event loop's thread working, whatever the wall clock did
    qint64 up = 0;
    qint64 down = 0;
    int status = 0;
    int rows = 0;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[(values.size() - 1) / 2];
}

Round measureLoad(KnifePage* page, LinkThread& link)
{
    link.marks.reset();
    const double cpuBefore = threadCpuMs();
    const qint64 start = nowNs();
    drive(page->getKnifes());
    const qint64 shown = nowNs();
    // What the next frame does: pending layouts, then the page painted.
    QCoreApplication::processEvents();
    const QPixmap drawn = page->grab();
    const qint64 painted = nowNs();
    Round round;
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    round.total = ms(painted - start);
    round.draw = ms(painted - shown);
    round.cpu = threadCpuMs() - cpuBefore;
    const qint64 lastOut = link.marks.answerLastOut;
    round.server = ms(link.marks.answerFirstIn - link.marks.requestHandedOn);
    round.wire = ms(lastOut - start);
    round.app = ms(shown - lastOut);
    round.up = link.marks.upBytes;
    round.down = link.marks.downBytes;
    round.status = link.marks.status;
    round.rows = page->table()->model()->rowCount();
    if (drawn.isNull() || page->loadFailed())
        std::fprintf(stderr, "the list did not load\n");
    return round;
}

void printRow(const char* link, const char* kind, const QList<Round>& rounds, double goalMs)
{
    const auto pick = [&](auto field) {
        QList<double> values;
        for (const Round& r : rounds)
            values << double(field(r));
        return median(values);
    };
    const double total = pick([](const Round& r) { return r.total; });
    const double bytes = pick([](const Round& r) { return r.up + r.down; });
    std::printf("%-11s %-22s %4d %8.0f %7.0f %7.0f %7.0f %6.0f %7.0f %9.1f %9.1f %6d  %s\n", link, kind,
                rounds.first().status, total, pick([](const Round& r) { return r.server; }),
                pick([](const Round& r) { return r.wire; }), pick([](const Round& r) { return r.app; }),
                pick([](const Round& r) { return r.draw; }), pick([](const Round& r) { return r.cpu; }),
                pick([](const Round& r) { return r.up; }) / 1e3, pick([](const Round& r) { return r.down; }) / 1e3,
                rounds.first().rows, total <= goalMs && bytes <= 3e6 ? "met" : "MISSED");
    std::fflush(stdout);
}

// The answer as it came, gzipped: the manager inflates only when it asked for gzip itself.
QByteArray gzippedList(const QString& url, const QString& token)
{
    QNetworkAccessManager plain;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", token.toUtf8());
    request.setRawHeader("Accept-Encoding", "gzip");
    std::unique_ptr<QNetworkReply> reply(plain.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->readAll();
}

// Where the application's share goes: each step on its own, on the same answer.
void printSteps(KnifePage* page, const QString& url, const QString& token, int rounds)
{
    const QByteArray gzipped = gzippedList(url, token);
    QList<double> inflating, reading, decoding, drawing;
    qsizetype textSize = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer step;
        step.start();
        // The application's own inflating.
        const QByteArray text = gunzipBody(gzipped).value_or(QByteArray());
        inflating << step.nsecsElapsed() / 1e6;
        textSize = text.size();
        step.restart();
        if (QAbstractNetworkCache* cache = HttpHelper::client().cache()) {
            std::unique_ptr<QIODevice> kept(cache->data(QUrl(url)));
            const QByteArray bytes = kept ? kept->readAll() : QByteArray();
            reading << step.nsecsElapsed() / 1e6;
        }
        step.restart();
        QList<KnifePtr> knives = ResponseAPI::fromBytes(std::string_view(text.constData(), size_t(text.size())))
                                     .knifes.value_or(QList<KnifePtr>());
        decoding << step.nsecsElapsed() / 1e6;
        step.restart();
        page->showLoadedKnives(std::move(knives));
        QCoreApplication::processEvents();
        const QPixmap drawn = page->grab();
        drawing << step.nsecsElapsed() / 1e6;
    }
    std::printf("the application's steps on the same answer (%.2f MB gzipped, %.1f MB of text), medians:\n",
                gzipped.size() / 1e6, textSize / 1e6);
    std::printf("  inflate %.0f ms, read from the disk cache %.0f ms, decode %.0f ms, list and first page drawn %.0f "
                "ms\n",
                median(inflating), median(reading), median(decoding), median(drawing));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;default.debug=false;vorak.http.debug=false");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? args[1].toInt() : 5;
    const int knives = args.size() > 2 ? args[2].toInt() : 10000;
    const int suppliers = args.size() > 3 ? args[3].toInt() : 20;
    if (const auto missing = emulatorMissing()) {
        std::fprintf(stderr, "%s\n", *missing);
        return 2;
    }

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("server"));
    ServerProcess server;
    if (!server.start(dir.filePath("server")))
        return 1;
    LinkThread link(server.port());
    const quint16 proxyPort = link.startListening();
    if (!proxyPort)
        return 1;
    // Read once, at first use: every request of the application goes through the proxy.
    qputenv("VORAK_BACKEND_URL", QStringLiteral("http://127.0.0.1:%1").arg(proxyPort).toUtf8());

    FakePlatform platform;
    auto paths = std::make_shared<FolderPaths>();
    paths->folder = dir.path();
    platform.registry.provide<Paths>(paths);
    platform.registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
    Localization::instance().initialize();
    const std::unique_ptr<FirebaseAuthClient> auth = signUpFreshAccount(QStringLiteral("bench.tab"));
    if (!auth)
        return 1;
    const auto envelope = runTask(AuthUserService::get());
    if (!envelope->value || !*envelope->value || !(*envelope->value)->authUser)
        return 1;
    const std::shared_ptr<AuthUsers> user = *(*envelope->value)->authUser;
    const auto token = runTask(auth->idToken());
    if (!token->value || !*token->value)
        return 1;

    std::printf("Seeding %d knives and %d suppliers...\n", knives, suppliers);
    std::fflush(stdout);
    QElapsedTimer seeding;
    seeding.start();
    QProcess seed;
    seed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seed.start(QStringLiteral("python3"), {QStringLiteral(VORAK_SEED_SCRIPT), server.baseUrl(), **token->value,
                                           *user->id, QString::number(knives), QString::number(suppliers)});
    if (!seed.waitForFinished(-1) || seed.exitCode() != 0)
        return 1;
    const QByteArray firstKnife = seed.readAllStandardOutput().split('\n').first();
    std::printf("  %.0f s\n", seeding.elapsed() / 1000.0);

    // The tab as the home screen holds it, in a window of the usual size.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto arguments = std::make_shared<ScreenArguments>();
    arguments->authUser = user;
    auto* page = new KnifePage(arguments, &window);
    layout->addWidget(page);
    ProgressOverlay::install(&window);
    window.resize(1100, 800);
    window.show();
    QElapsedTimer opening;
    opening.start();
    while (page->isLoading() && opening.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (page->loadFailed() || page->allKnives().size() != knives) {
        std::fprintf(stderr, "the tab listed %lld knives\n", qint64(page->allKnives().size()));
        return 1;
    }
    KnifePtr written;
    for (const KnifePtr& knife : page->allKnives()) {
        if (knife->id && knife->id->toUtf8() == firstKnife)
            written = std::make_shared<Knife>(*knife);
    }
    if (!written)
        written = std::make_shared<Knife>(*page->allKnives().first());

    std::printf("%-11s %-22s %4s %8s %7s %7s %7s %6s %7s %9s %9s %6s  %s\n", "link", "case", "code", "total ms",
                "server", "wire", "app", "draw", "cpu", "up KB", "down KB", "rows", "goal");
    // A change of one knife, as the page makes before it reloads.
    auto writing = [&]() -> QCoro::Task<> {
        written->isPublic = !written->isPublic;
        // Each await in a statement of its own: g++ 12 mishandles co_await inside ?:.
        std::optional<ResponseAPI> answer;
        if (written->isPublic)
            answer = co_await KnifeService::publish(written);
        else
            answer = co_await KnifeService::unpublish(written);
        if (!answer)
            std::fprintf(stderr, "the write was refused\n");
    };
    const auto writeOne = [&] { drive(writing()); };
    struct Shape
    {
        const char* name;
        qint64 bitsPerSecond;
        qint64 latencyMs;
        double goalMs;
    };
    for (const Shape& shape : {Shape{"loopback", 0, 0, 300}, Shape{"20Mbit/50ms", 20000000, 50, 2000}}) {
        link.shape.bitsPerSecond = shape.bitsPerSecond;
        link.shape.latencyNs = shape.latencyMs * 1000000;
        QList<Round> afterWrite;
        QList<Round> revisit;
        QList<Round> nothingKept;
        // One load first, so the first round finds what a running application has.
        (void)measureLoad(page, link);
        for (int i = 0; i < rounds; ++i) {
            writeOne();
            afterWrite << measureLoad(page, link);
            revisit << measureLoad(page, link);
            if (QAbstractNetworkCache* cache = HttpHelper::client().cache())
                cache->clear();
            nothingKept << measureLoad(page, link);
        }
        printRow(shape.name, "after a write", afterWrite, shape.goalMs);
        printRow(shape.name, "revisit, no write", revisit, shape.goalMs);
        printRow(shape.name, "nothing kept on disk", nothingKept, shape.goalMs);
    }
    link.shape.bitsPerSecond = 0;
    link.shape.latencyNs = 0;
    printSteps(page, ApiVorakBrovantil::knifes() + *user->id, **token->value, rounds);
    // Last, as it replaces the application's cache for good: the same revisit
    // with Qt's stock disk cache, which writes the kept answer again on every 304.
    if (auto* kept = qobject_cast<QNetworkDiskCache*>(HttpHelper::client().cache())) {
        auto* stock = new QNetworkDiskCache;
        stock->setCacheDirectory(kept->cacheDirectory());
        stock->setMaximumCacheSize(kept->maximumCacheSize());
        HttpHelper::client().setCache(stock);
        QList<Round> revisit;
        for (int i = 0; i < rounds; ++i) {
            writeOne();
            (void)measureLoad(page, link);
            revisit << measureLoad(page, link);
        }
        printRow("loopback", "revisit, stock cache", revisit, 300);
    }
    std::printf("goals: loopback <= 300 ms, 20 Mbit/s 50 ms <= 2000 ms, <= 3 MB on the wire; medians of %d rounds\n",
                rounds);

    delete page;
    (void)runTask(auth->deleteAccount());
    SignInSession::setCurrent(nullptr);
    link.quit();
    link.wait();
    return 0;
}
