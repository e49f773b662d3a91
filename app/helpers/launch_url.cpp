/*
 * Opens an address through the UrlLauncher facility and raises LaunchUrlError when the address is
 * malformed or the launcher refuses it; the screen entry point catches any such exception and only
 * logs it.
 */
#include "helpers/launch_url.h"

#include "platform/platform_registry.h"
#include "platform/url_launcher.h"

#include <QDebug>
#include <QUrl>

LaunchUrlError::LaunchUrlError(const QString& address)
    : std::runtime_error((QStringLiteral("Could not launch ") + address).toStdString())
{
}

QCoro::Task<> launchUrl(QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    bool opened = false;
    // Without a scheme the launcher is never asked, so a bare word fails at once.
    if (url.isValid() && !url.scheme().isEmpty())
        opened = co_await facility<UrlLauncher>().launch(url);
    if (!opened)
        throw LaunchUrlError(address);
}

namespace {
QCoro::Task<> launchAndReport(QString address)
{
    try {
        co_await launchUrl(address);
    } catch (const std::exception& error) {
        qWarning().noquote() << error.what();
    }
}
} // namespace

void launchUrlFromScreen(const QString& address)
{
    launchAndReport(address);
}
