/*
 * Passes each line to the installed sink, or to stderr when there is none, under one mutex.
 */
#include "core/platform/log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {
QMutex sinkMutex;
Log::Sink& currentSink()
{
    static Log::Sink sink;
    return sink;
}
}

void Log::write(const QString& line)
{
    QMutexLocker lock(&sinkMutex);
    if (currentSink()) {
        // Runs with the non-recursive mutex held: a sink that itself logs would deadlock.
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

Log::Sink Log::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
