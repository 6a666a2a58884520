/*
 * Reads a file in full only if it is a regular file, and moves a damaged entry out of the way
 * under a free name. On Unix readWhole checks the path before opening it and the descriptor after,
 * since the entry can change between the two; elsewhere it relies on QFileInfo and QFile. The
 * outcome separates an absent file from one that is there but cannot be used. setAside takes its
 * target from setAsideName and renames the entry without opening it.
 */
#include "core/platform/regular_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace regular_file {

namespace {

Contents notRegular(const QString& path)
{
    return Contents {Contents::Outcome::NotRegular, {}, path + QStringLiteral(" is not a regular file")};
}

Contents unreadable(const QString& path, const QString& reason)
{
    return Contents {Contents::Outcome::Unreadable, {}, path + QStringLiteral(" cannot be read: ") + reason};
}

#ifdef Q_OS_UNIX

// strerror answers in the locale's encoding, hence fromLocal8Bit.
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    // A negative number comes from a failed open, which leaves nothing to close.
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice, and by then the number could belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

#endif

} // namespace

Contents readWhole(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // lstat looks at the link itself, so a link to nothing is found here and ends as NotRegular
    // rather than Absent.
    if (::lstat(name.constData(), &status) != 0) {
        // A missing parent folder gives ENOENT too and so also counts as absent.
        if (errno == ENOENT)
            return Contents {};
        return unreadable(path, errnoText(errno));
    }
    // A device is not even opened: opening some acts on them.
    if (S_ISLNK(status.st_mode) && ::stat(name.constData(), &status) != 0)
        return notRegular(path);
    // For a link, status now describes its target, because the stat above has overwritten it.
    if (!S_ISREG(status.st_mode))
        return notRegular(path);
    // Without blocking: a FIFO swapped in since the look above opens at once, and is refused below.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        // Opening a socket, or a device file with no device behind it, fails with ENXIO.
        if (errno == ENXIO)
            return notRegular(path);
        return unreadable(path, errnoText(errno));
    }
    // fstat asks about the file actually opened, which no later change at the path can replace.
    if (::fstat(file.get(), &status) != 0)
        return unreadable(path, errnoText(errno));
    if (!S_ISREG(status.st_mode))
        return notRegular(path);
    Contents contents {Contents::Outcome::Read, {}, {}};
    // The size only saves reallocations; the loop reads to the end even if the file has grown or
    // shrunk since.
    contents.bytes.reserve(qsizetype(status.st_size));
    char block[65536];
    for (;;) {
        // A read may return less than a full block before the end, so only 0 ends the loop.
        const ssize_t got = ::read(file.get(), block, sizeof block);
        if (got == 0)
            return contents;
        if (got < 0) {
            // A signal interrupted the call before it read anything, so it is simply repeated.
            if (errno == EINTR)
                continue;
            // The bytes read so far are dropped: a partial file is never handed out as Read.
            return unreadable(path, errnoText(errno));
        }
        contents.bytes.append(block, qsizetype(got));
    }
#else
    const QFileInfo info(path);
    // exists() follows links and is false for a link to nothing, so isSymLink() keeps that case
    // out of Absent.
    if (!info.exists() && !info.isSymLink())
        return Contents {};
    if (!info.isFile())
        return notRegular(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, file.errorString());
    Contents contents {Contents::Outcome::Read, file.readAll(), {}};
    // readAll returns what it got even after an error, so the error has to be checked before the
    // bytes count as whole.
    if (file.error() != QFileDevice::NoError)
        return unreadable(path, file.errorString());
    return contents;
#endif
}

QString setAsideName(const QString& path, const QStringList& companionSuffixes)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The empty suffix stands for the name itself. With the suffix "-wal", a leftover "-wal" file
    // alone is enough to make a name taken.
    const auto taken = [&companionSuffixes](const QString& name) {
        for (const QString& suffix : QStringList {QString()} + companionSuffixes) {
            const QFileInfo entry(name + suffix);
            if (entry.exists() || entry.isSymLink())
                return true;
        }
        return false;
    };
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // The stamp stays fixed while the number grows: "x.damaged-<stamp>", then
    // "x.damaged-<stamp>-2", then "-3".
    for (int n = 2; taken(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    return target;
}

std::optional<QString> setAside(const QString& path)
{
    const QString target = setAsideName(path);
    // The entry itself is renamed, whatever it is; QFile::rename could fall back to copying it,
    // which would open it.
    std::error_code error;
    // The target lies in the same folder, so the rename stays within one file system. The
    // error_code overload reports failure without throwing.
    std::filesystem::rename(std::filesystem::path(path.toStdU16String()), std::filesystem::path(target.toStdU16String()), error);
    // Covers a path with nothing at it as well; a failed rename leaves the entry where it was.
    if (error)
        return std::nullopt;
    return target;
}

} // namespace regular_file
