// vorak-server: the REST server of Vorak Brovantil.

#include "api.h"
#include "http_front.h"
#include "identity.h"
#include "picture_store.h"
#include "server_config.h"
#include "sign_in_admin.h"
#include "store.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of a socket pair. The signal handler writes to [1], and the event loop reads [0]
// through a socket notifier.
int signalPipe[2] = {-1, -1};

// Only a one-byte write happens inside the handler; the real handling runs later on the event
// loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// The first SIGINT or SIGTERM starts a graceful stop; another one quits at once.
void stopOnSignals(QCoreApplication& app, std::function<void()> gracefulStop)
{
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app,
                     [gracefulStop = std::move(gracefulStop), received = 0]() mutable {
                         char byte = 0;
                         // Reads one byte per activation so the notifier does not fire again for
                         // the same signal.
                         [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
                         if (++received == 1)
                             gracefulStop();
                         else
                             QCoreApplication::quit();
                     });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The knife list PDF draws text and pictures; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application object is used because the PDF rendering needs fonts and image painting.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorak-server"));

    ServerConfig config;
    QString error;
    if (!ServerConfig::fromArguments(QCoreApplication::arguments(), config, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // A usage message exits with 0; any other argument error exits with 2.
        return error.startsWith(QLatin1String("Usage")) ? 0 : 2;
    }
    if (!config.emulatorHost.isEmpty() && !config.listenAddress.isLoopback()) {
        // Emulator tokens are unsigned: anybody could forge one.
        std::fprintf(stderr,
                     "Refusing to accept sign-in emulator tokens on a non-loopback address (%s). "
                     "Unset FIREBASE_AUTH_EMULATOR_HOST for a real deployment.\n",
                     qPrintable(config.listenAddress.toString()));
        return 2;
    }

    Store store;
    if (!store.open(config, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    PictureStore pictures(config.pictureDir);
    if (!pictures.prepare(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    Api* api = nullptr;
    // The lambda reads api by reference, so it sees the Api assigned further down.
    HttpFront front([&api](HttpRequest request) { return api->handle(std::move(request)); }, config.maxBodyBytes);
    front.setAccessLog(config.accessLog);
    // A returned port of 0 means listening failed. The actual port is used below for the default
    // public address.
    const quint16 port = front.start(config.listenAddress, config.port);
    if (port == 0) {
        std::fprintf(stderr, "Cannot listen on %s port %u\n", qPrintable(config.listenAddress.toString()), config.port);
        return 1;
    }
    if (config.publicBaseUrl.isEmpty()) {
        // A loopback listener is advertised as 127.0.0.1.
        const QString host =
            config.listenAddress.isLoopback() ? QStringLiteral("127.0.0.1") : config.listenAddress.toString();
        config.publicBaseUrl = QStringLiteral("http://%1:%2").arg(host).arg(port);
    }
    if (config.catalogBaseUrl.isEmpty())
        config.catalogBaseUrl = config.publicBaseUrl + QStringLiteral("/catalog");

    QNetworkAccessManager network;
    TokenVerifier verifier(config, &network);
    SignInAdmin admin(config, &network);
    Api handler(config, store, pictures, verifier, admin);
    api = &handler;
    // Picture files that no record names are deleted at start-up, and the count is reported.
    const int swept = handler.sweepPictures();
    if (swept > 0)
        std::fprintf(stderr, "Removed %d pictures that no record names\n", swept);

    if (!config.emulatorHost.isEmpty())
        std::fprintf(stderr, "Accepting unsigned tokens of the sign-in emulator at %s (project %s)\n",
                     qPrintable(config.emulatorHost), qPrintable(config.projectId));
    std::fprintf(stdout, "vorak-server listening on http://%s:%u\n", qPrintable(config.listenAddress.toString()), port);
    std::fflush(stdout);

    // A stop lets a load balancer see this process go (the health probe says
    // so), refuses new connections, answers the requests under way, and then
    // quits; after the grace period it quits anyway.
    bool unfinished = false;
    // Once the front has answered every request under way, the event loop ends.
    QObject::connect(&front, &HttpFront::drained, &app, &QCoreApplication::quit);
    stopOnSignals(app, [&] {
        std::fprintf(stderr, "Stopping: answering the requests under way (at most %d s)\n",
                     config.shutdownGraceSeconds);
        std::fflush(stderr);
        // The Api is told first so the health probe reports the stop, then the front stops taking
        // new connections.
        handler.startDraining();
        front.drain();
        // Starts the grace timer. If the drain has not finished when it fires, the exit goes ahead
        // anyway and is marked unfinished.
        QTimer::singleShot(config.shutdownGraceSeconds * 1000, &app, [&] {
            std::fprintf(stderr, "Stopping anyway after %d s; connections still open: %d\n",
                         config.shutdownGraceSeconds, front.openConnections());
            unfinished = true;
            QCoreApplication::quit();
        });
    });
    const int code = app.exec();
    // The store is closed after the event loop returns, on both the normal and the forced path.
    store.close();
    if (unfinished) {
        // Work still running on the workers would hold up the exit past the grace period.
        std::fflush(stdout);
        std::fflush(stderr);
        // _Exit skips destructors and exit handlers, which is why the output streams are flushed
        // first.
        std::_Exit(code);
    }
    return code;
}
