#pragma once

#include "core/platform/log.h"

#include <QStringList>

// Collects the program's log lines while it lives, then puts the former sink back.
class LogCapture {
public:
    LogCapture()
        : previous_(Log::setSink([this](const QString& line) { lines_.append(line); }))
    {
    }
    ~LogCapture() { Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& line) const { return lines_.contains(line); }
    // Whether a line begins with the text.
    bool hasLineStartingWith(const QString& start) const
    {
        for (const QString& line : lines_)
            if (line.startsWith(start))
                return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
    Log::Sink previous_;
};
