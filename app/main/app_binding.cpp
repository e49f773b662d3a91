/*
 * Holds a guarded pointer to the hosting engine and forwards the first-frame gate to it. These
 * calls do nothing before an engine is set or after it is destroyed, and a null argument keeps the
 * engine already set.
 */
#include "main/app_binding.h"

#include "main/engine_view_controller.h"

namespace {
QPointer<EngineViewController> g_engine;
}

void AppBinding::ensureInitialized(EngineViewController* engine)
{
    if (engine)
        g_engine = engine;
}

EngineViewController* AppBinding::engine()
{
    return g_engine;
}

void AppBinding::deferFirstFrame()
{
    if (g_engine)
        g_engine->deferFirstFrame();
}

void AppBinding::allowFirstFrame()
{
    if (g_engine)
        g_engine->allowFirstFrame();
}
