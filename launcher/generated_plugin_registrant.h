#pragma once

class EngineViewController;

// Registers every platform plug-in with the engine, each under its own name, in a fixed order.
void registerGeneratedPlugins(EngineViewController& engine);
