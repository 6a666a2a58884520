#include "core/platform/data_root_lock.h"

#include "core/platform/log.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The lock file, made when missing; opened for reading where it cannot be written (a lock needs
// no more); the folder itself where neither can be had. Never through a link: the lock stays in
// the folder. Not inherited by the programs started from this one.
int openLockTarget(const QString& folder)
{
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(DataRootLock::fileName));
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

} // namespace

DataRootLock::DataRootLock(const QString& folder)
{
    const int fd = openLockTarget(folder);
    if (fd < 0) {
        Log::write(QStringLiteral("The data root cannot be locked (") + systemWords(errno)
            + QStringLiteral("): another start on it would not be noticed: ") + folder);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            state_ = State::heldByAnother;
            Log::write(QStringLiteral("Another run of Korumbela holds the data root: ") + folder);
            return;
        }
        Log::write(QStringLiteral("The data root cannot be locked (") + systemWords(error)
            + QStringLiteral("): another start on it would not be noticed: ") + folder);
        return;
    }
    fd_ = fd;
    state_ = State::held;
}

// The file stays: removing it would let a start that opened it a moment before lock a file no
// longer in the folder, beside one that locks the new file.
DataRootLock::~DataRootLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
