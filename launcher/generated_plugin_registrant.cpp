/*
 * Hands the engine controller each platform plug-in's registration function under a readable name,
 * walking one fixed table so the plug-ins are registered in the table's order.
 */
#include "generated_plugin_registrant.h"

#include "main/engine_view_controller.h"
#include "platform/desktop/core_plugins.h"
#include "main/widget_plugins.h"

void registerGeneratedPlugins(EngineViewController& engine)
{
    struct Plugin
    {
        const char* name;
        PluginRegistration registration;
    };
    // Static and constexpr, the table holds only literals and function pointers and is built once
    // at compile time.
    static constexpr Plugin plugins[] = {
        {"ConnectivityPlugin", &registerConnectivityPlugin},
        {"WindowSizePlugin", &registerWindowSizePlugin},
        {"FilePickerPlugin", &registerFilePickerPlugin},
        {"FileSelectorPlugin", &registerFileSelectorPlugin},
        {"FirebaseAuthPlugin", &registerFirebaseAuthPlugin},
        {"FirebaseCorePlugin", &registerFirebaseCorePlugin},
        {"LocalizationPlugin", &registerLocalizationPlugin},
        {"GoogleSignInPlugin", &registerGoogleSignInPlugin},
        {"FileOpenerPlugin", &registerFileOpenerPlugin},
        {"SharePlugin", &registerSharePlugin},
        {"PreferencesPlugin", &registerPreferencesPlugin},
        {"AppleSignInPlugin", &registerAppleSignInPlugin},
        {"SqlitePlugin", &registerSqlitePlugin},
        {"UrlLauncherPlugin", &registerUrlLauncherPlugin},
    };
    // The names are ASCII literals, so fromLatin1 converts them unchanged.
    for (const Plugin& plugin : plugins)
        engine.registerPlugin(QString::fromLatin1(plugin.name), plugin.registration);
}
