#pragma once

#include "platform/plugin_registrar.h"

// Desktop plug-ins that act through widgets: window limits, file dialogs, the share sheet.
void registerWindowSizePlugin(PluginRegistrar& registrar);
void registerFilePickerPlugin(PluginRegistrar& registrar);
void registerFileSelectorPlugin(PluginRegistrar& registrar);
void registerSharePlugin(PluginRegistrar& registrar);
