#pragma once

// Common set-up of the GUI tests: fakes, Portuguese, and the bundled assets.

#include "fake_facilities.h"

#include "helpers/localization.h"

#include <QStandardPaths>

struct GuiTestEnvironment : FakePlatform
{
    explicit GuiTestEnvironment(const QString& locale = QStringLiteral("pt_BR"))
    {
        QStandardPaths::setTestModeEnabled(true);
        preferences->values.insert(Localization::preferenceKey(), locale);
        Localization::instance().initialize();
    }
};
