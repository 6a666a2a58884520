#pragma once

#include <QString>

// Counts the times a file is written whole, as a store that writes atomically does it: a new copy
// is linked in under the name (the first time) or renamed over it. It watches the
// file's folder (inotify) from its making; the system queues each event as the write happens, so
// a count taken right after a call holds every write the call made.
class FileWrites {
public:
    explicit FileWrites(const QString& filePath);
    ~FileWrites();
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return fd_ >= 0; }
    // The writes since the last count (or the making).
    int take();

private:
    QString fileName_;
    int fd_ = -1;
};
