#pragma once

// Pictures of the screens for a person to look at, kept out of the test suite.
// Each area adds a QtTest-style class (one slot per set of pictures) with
// SCREEN_SET(Class); `vorak-screens` runs them all, or those named on its
// command line, and writes PNG files into $VORAK_SHOTS_DIR (default ./screens).

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace screens {

using Factory = std::function<std::unique_ptr<QObject>()>;

struct Entry
{
    const char* name;
    Factory make;
};

inline QList<Entry>& registry()
{
    static QList<Entry> entries;
    return entries;
}

struct Registrar
{
    Registrar(const char* name, Factory make) { registry().append({name, std::move(make)}); }
};

// The folder the pictures go to, created on first use.
inline QString folder()
{
    QString dir = qEnvironmentVariable("VORAK_SHOTS_DIR");
    if (dir.isEmpty())
        dir = QDir::current().absoluteFilePath(QStringLiteral("screens"));
    QDir().mkpath(dir);
    return dir;
}

inline void save(QWidget* window, const QString& name)
{
    window->grab().save(folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace screens

#define SCREEN_SET(Class)                                                                                              \
    static const screens::Registrar registrar##Class(#Class, [] { return std::unique_ptr<QObject>(new Class); })
