/*
 * Drives start-up as a coroutine. appMain binds the engine and initialises localisation and the
 * sign-in project. It then starts restoring the remembered user in the background, loads .env,
 * holds back the first frame and sets the window minimum before installing MyApp as the root.
 * runApp launches it through guardedStart. guardedStart turns any exception into a logged message,
 * a startupFailed signal and a modal box whose closing exits with code 1.
 */
#include "main/app_main.h"

#include "helpers/async.h"
#include "helpers/dot_env.h"
#include "helpers/localization.h"
#include "main/app_binding.h"
#include "main/engine_view_controller.h"
#include "main/my_app.h"
#include "platform/firebase_core.h"
#include "platform/platform_registry.h"
#include "platform/window_sizing.h"
#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

QCoro::Task<> configureDesktopWindow()
{
    co_await facility<WindowSizing>().setMinimumSize(QSize(600, 800));
}

namespace {
// The remembered user comes back with the sign-in service while the splash is
// up (the splash awaits it before the user check); a store that cannot be read
// only means nobody is remembered.
QCoro::Task<> restoreSignedInUser()
{
    try {
        co_await FirebaseAuthClient::instance().restore();
    } catch (...) {
        logCaught("The remembered sign-in could not be restored");
    }
}
} // namespace

QCoro::Task<> appMain(EngineViewController& engine)
{
    // The engine may be destroyed while the coroutine is suspended, so the guard is checked after
    // the last await, before the engine is used.
    QPointer<EngineViewController> guard(&engine);
    AppBinding::ensureInitialized(&engine);
    Localization::instance().initialize();
    co_await facility<FirebaseCore>().initializeApp(DeploymentSettings::current().firebase);
    // Launched, not awaited, so start-up goes on while the sign-in store is read; its errors are
    // caught inside restoreSignedInUser.
    launch(&engine, restoreSignedInUser(), "restoreSignedInUser");
    DotEnv::load(QStringLiteral(".env"));
    // Stays held until AppBinding::allowFirstFrame is called; until then the launch surface covers
    // the root.
    AppBinding::deferFirstFrame();
    co_await configureDesktopWindow();
    if (!guard)
        co_return;
    guard->setRootWidget(new MyApp);
}

namespace {
void reportStartupFailure(EngineViewController* engine, const QString& reason)
{
    qCritical().noquote() << "Start-up failed:" << reason;
    // Without an engine there is no window to parent the box, so the failure is only logged.
    if (!engine)
        return;
    emit engine->startupFailed(reason);
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Vorak Brovantil"),
                                QStringLiteral("Vorak Brovantil não pôde ser iniciado.\n"
                                               "Vorak Brovantil could not start."),
                                QMessageBox::Close, engine->window());
    box->setObjectName(QStringLiteral("startupErrorDialog"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box in any way ends the process with exit code 1, since no root was installed.
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

QCoro::Task<> guardedStart(QPointer<EngineViewController> engine)
{
    try {
        co_await appMain(*engine);
    } catch (const std::exception& e) {
        reportStartupFailure(engine, QString::fromUtf8(e.what()));
    } catch (...) {
        reportStartupFailure(engine, QStringLiteral("unknown error"));
    }
}
} // namespace

void runApp(EngineViewController& engine)
{
    launch(&engine, guardedStart(&engine), "runApp");
}
