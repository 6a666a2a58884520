#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One ordered record of what the fakes did: played, spoken, shown and navigated.
class Transcript {
public:
    void add(const QString& line)
    {
        lines_ << line;
        if (observer_)
            observer_(line);
    }
    // Sees each line as it is added (none: nobody).
    void setObserver(std::function<void(const QString&)> observer) { observer_ = std::move(observer); }
    const QStringList& lines() const { return lines_; }
    // Returns the lines so far and starts afresh.
    QStringList take();
    void clear() { lines_.clear(); }
    bool contains(const QString& line) const { return lines_.contains(line); }

private:
    QStringList lines_;
    std::function<void(const QString&)> observer_;
};
