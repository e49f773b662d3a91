#include "utils/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString g_override;
}

QString Assets::dir()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString fromEnv = qEnvironmentVariable("VORAK_ASSETS_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vorak-brovantil/assets"));
}

void Assets::setDir(const QString& dir)
{
    g_override = dir;
}

QString Assets::path(const QString& relative)
{
    return dir() + QLatin1Char('/') + relative;
}

std::optional<QByteArray> Assets::read(const QString& relative)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
