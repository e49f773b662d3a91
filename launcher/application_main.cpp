/*
 * Sets up Qt's scaling and identity, loads the main window, lets the delegate restore its
 * geometry, shows it and runs the event loop.
 */
#include "application_main.h"

#include "app_delegate.h"
#include "main_window.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int applicationMain(int argc, char** argv)
{
    // Only takes effect before the QApplication exists.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // These names locate the default QSettings used by attach, so they must be set before it.
    QApplication::setApplicationName(QStringLiteral("Vorak Brovantil"));
    QApplication::setOrganizationName(QStringLiteral("Vorak Brovantil"));
    QApplication::setOrganizationDomain(QStringLiteral("vorakbrovantil.com.br"));
    QApplication::setDesktopFileName(QStringLiteral("vorak-brovantil"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vorak-brovantil")));

    AppDelegate delegate;
    std::unique_ptr<MainWindow> window(MainWindow::loadFromInterfaceResources());
    delegate.attach(app, *window);
    window->show();
    return app.exec();
}
