#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

// The system could not open an address; the text is "Could not launch " and the address.
class LaunchUrlError : public std::runtime_error
{
public:
    explicit LaunchUrlError(const QString& address);
};

// Hands an address to the platform's URL opener; throws LaunchUrlError when it cannot open it.
QCoro::Task<> launchUrl(QString address);

// Opens an address from a button: a failure is reported in the debug log, the screen shows nothing.
void launchUrlFromScreen(const QString& address);
