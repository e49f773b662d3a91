#pragma once

#include <QString>

#include <any>

// A request for a named route with an optional argument value of any kind.
struct RouteSettings
{
    QString name;
    std::any arguments;
};
