#pragma once

#include <QCoroTask>

class EngineViewController;

// The application's start-up, in order: binding, languages, sign-in project,
// settings file, first frame held back, window limits, then the root.
// Throws when a step fails.
QCoro::Task<> appMain(EngineViewController& engine);

// Asks the window service for the minimum window size 600 x 800.
QCoro::Task<> configureDesktopWindow();

// Starts appMain; a failed start-up is shown to the user instead of a window that never appears.
void runApp(EngineViewController& engine);
