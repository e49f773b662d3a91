#pragma once

// What the list screens' benchmarks share: record ids, the resident memory,
// and a main that draws offscreen with the page's own requests going nowhere.

#include "helpers/localization.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::string oid(const char* prefix, int n)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%022d", prefix, n);
    return buffer;
}

inline long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// `banner` prints what the run works on, once the application exists.
inline int runListBench(int argc, char** argv, const std::function<void()>& banner)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page's own requests (catalogue address, list, pictures) go nowhere.
    qputenv("VORAK_BACKEND_URL", "http://127.0.0.1:9");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;default.debug=false;vorak.http.debug=false");
    QApplication app(argc, argv);
    Localization::instance().initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    banner();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
