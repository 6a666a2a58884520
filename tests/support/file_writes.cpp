/*
 * Turns inotify events on the file's folder into a count: the constructor sets the watch, and each
 * take() drains the queue and counts the events bearing the file's name.
 */
#include "support/file_writes.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

FileWrites::FileWrites(const QString& filePath)
    : fileName_(QFileInfo(filePath).fileName())
    , fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // A watch on the file itself would stay with the old inode after a rename.
    if (fd_ >= 0
        && inotify_add_watch(fd_, QFile::encodeName(QFileInfo(filePath).absolutePath()).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileWrites::~FileWrites()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileWrites::take()
{
    int writes = 0;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer {};
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        // An empty queue (EAGAIN) or a descriptor of -1 ends here.
        if (got <= 0)
            return writes;
        for (ssize_t at = 0; at < got;) {
            inotify_event event {};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            if (event.len > 0 && QString::fromLocal8Bit(buffer.data() + at + sizeof event) == fileName_)
                ++writes;
            // len includes the name's null padding.
            at += ssize_t(sizeof event + event.len);
        }
    }
}
