#pragma once

#include <QString>
#include <QStringList>

// One ordered record of what the fakes did: played, spoken, shown and navigated.
class Transcript {
public:
    void add(const QString& line) { lines_ << line; }
    const QStringList& lines() const { return lines_; }
    // Returns the lines so far and starts afresh.
    QStringList take();
    void clear() { lines_.clear(); }
    bool contains(const QString& line) const { return lines_.contains(line); }

private:
    QStringList lines_;
};
