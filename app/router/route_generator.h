#pragma once

#include "router/route_settings.h"

class Page;

// The table of named routes: every screen of the application is reached by one.
class RouteGenerator
{
public:
    // The screen for a route request. Only a ScreenArguments value is handed to
    // the screen; any other argument value gives it none.
    static Page* generatorRoute(const RouteSettings& settings);

private:
    static Page* erroRota();
};
