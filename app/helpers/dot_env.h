#pragma once

#include <QHash>
#include <QString>

// Reads a KEY=VALUE settings file from the assets. The file must exist and hold
// at least one entry: a build without it is broken and must not start.
class DotEnv
{
public:
    static QHash<QString, QString> load(const QString& assetPath = QStringLiteral(".env"));
    static QHash<QString, QString> parse(const QByteArray& content);
};
