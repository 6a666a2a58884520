#pragma once

#include <QString>

#include <functional>

// One sink for every log line of the program. Lines are plain text without levels.
// Tests capture the lines by installing their own sink.
class Log {
public:
    using Sink = std::function<void(const QString&)>;

    static void write(const QString& line);
    // Installs a sink and returns the previous one; an empty sink restores the default (stderr).
    static Sink setSink(Sink sink);
};
