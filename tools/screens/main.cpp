#include "screen_sets.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstdio>

// vorak-screens [SetName ...]: runs every set of pictures, or the named ones.
int main(int argc, char** argv)
{
    // Pictures need no display; the tests draw offscreen too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    int failures = 0;
    if (wanted.size() == 1) {
        for (const screens::Entry& entry : screens::registry()) {
            if (wanted.contains(QString::fromLatin1(entry.name))) {
                std::unique_ptr<QObject> set = entry.make();
                failures += QTest::qExec(set.get(), QStringList{app.arguments().first()});
            }
        }
    } else {
        // Each set in a process of its own: the settings read from the environment
        // (the backend a set's server plays) are read once per process.
        for (const screens::Entry& entry : screens::registry()) {
            const QString name = QString::fromLatin1(entry.name);
            if (wanted.isEmpty() || wanted.contains(name))
                failures += QProcess::execute(app.applicationFilePath(), {name}) == 0 ? 0 : 1;
        }
    }
    std::printf("pictures in %s\n", qPrintable(screens::folder()));
    return failures == 0 ? 0 : 1;
}
