#pragma once

#include "platform/paths.h"

#include <QString>

// Documents, application data and kept server answers in one folder the test chose.
class FolderPaths : public Paths
{
public:
    QString folder;
    QString documentsPath() const override { return folder; }
    QString appDataPath() const override { return folder; }
    QString cachePath() const override { return folder + QStringLiteral("/http"); }
};
