#include "helpers/startup_clock.h"

#include <chrono>

namespace {
// Initialised while the library is loaded, before the launcher's main runs.
const auto g_loadedAt = std::chrono::steady_clock::now();
} // namespace

double StartupClock::elapsedMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loadedAt).count();
}
