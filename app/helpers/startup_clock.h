#pragma once

// Milliseconds since the application library was loaded (close to process start).
namespace StartupClock {
double elapsedMs();
}
