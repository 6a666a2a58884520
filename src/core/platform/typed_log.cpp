/*
 * Drops or passes on lines holding typed text by one process-wide atomic flag, which starts off
 * until setWritten(true).
 */
#include "core/platform/typed_log.h"

#include "core/platform/log.h"

#include <atomic>

namespace {
std::atomic<bool> linesWritten = false;
}

void TypedLog::write(const QString& line)
{
    if (linesWritten)
        Log::write(line);
}

void TypedLog::setWritten(bool written)
{
    linesWritten = written;
}

bool TypedLog::written()
{
    return linesWritten;
}
