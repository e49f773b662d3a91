#pragma once

#include "platform/plugin_registrar.h"

// Desktop plug-ins that need no widgets. Each puts its facility into the registrar's registry.
void registerConnectivityPlugin(PluginRegistrar& registrar);
void registerFirebaseAuthPlugin(PluginRegistrar& registrar);
void registerFirebaseCorePlugin(PluginRegistrar& registrar);
void registerLocalizationPlugin(PluginRegistrar& registrar);
void registerGoogleSignInPlugin(PluginRegistrar& registrar);
void registerFileOpenerPlugin(PluginRegistrar& registrar);
void registerPreferencesPlugin(PluginRegistrar& registrar);
void registerAppleSignInPlugin(PluginRegistrar& registrar);
void registerSqlitePlugin(PluginRegistrar& registrar);
void registerUrlLauncherPlugin(PluginRegistrar& registrar);
// Facilities of the engine itself (clipboard, user folders), not plug-ins.
void registerEngineFacilities(PlatformRegistry& registry);
