#include "platform/platform_registry.h"

namespace {
PlatformRegistry* g_current = nullptr;
}

PlatformRegistry::~PlatformRegistry()
{
    if (g_current == this)
        g_current = nullptr;
}

PlatformRegistry& PlatformRegistry::current()
{
    // Before the launcher installs its registry every facility answers "not available".
    static PlatformRegistry empty;
    return g_current ? *g_current : empty;
}

void PlatformRegistry::setCurrent(PlatformRegistry* registry)
{
    g_current = registry;
}
