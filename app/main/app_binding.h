#pragma once

#include <QPointer>

class EngineViewController;

// Ties the application to the engine that hosts it: the first-frame gate.
class AppBinding
{
public:
    static void ensureInitialized(EngineViewController* engine);
    static EngineViewController* engine();

    // Nothing of the interface is shown until the first screen releases it.
    static void deferFirstFrame();
    static void allowFirstFrame();
};
