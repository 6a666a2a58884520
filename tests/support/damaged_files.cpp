#include "support/damaged_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    // The path must leave room for a closing zero byte, which the zeroed address supplies. Where
    // sun_path has 108 bytes, as on Linux, 107 fit and 108 are refused.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The socket file stays once its descriptor is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

mode_t kindOf(const QString& path)
{
    struct stat status {};
    // lstat looks at a link itself, not its target. The 0 for a missing entry equals none of the
    // kinds that isForm() compares with.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

} // namespace

void PrintTo(const DamagedForm& form, std::ostream* out)
{
    *out << form.name;
}

std::vector<DamagedForm> damagedForms(const QByteArray& truncated)
{
    // Static, so the lambda below can use it without a capture after this function has returned.
    static const QByteArray garbage = QByteArray::fromHex("8a7f3b2c9d00ff11aa5e0d0a17c3");
    return {
        {"garbage", [](const QString& path) { return writeBytes(path, garbage); }, garbage},
        {"empty", [](const QString& path) { return writeBytes(path, {}); }, QByteArray()},
        {"truncated", [truncated](const QString& path) { return writeBytes(path, truncated); }, truncated},
        {"fifo", makeFifo, std::nullopt},
        {"folder", [](const QString& path) { return QDir().mkpath(path); }, std::nullopt},
        {"socket", makeSocket, std::nullopt},
        {"link_to_fifo",
            [](const QString& path) {
                // The FIFO lies beside the link with ".target" added to its name, so a listing by
                // the link's name as prefix shows both.
                return makeFifo(path + QStringLiteral(".target")) && QFile::link(path + QStringLiteral(".target"), path);
            },
            std::nullopt},
        {"link_to_device", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }, std::nullopt},
    };
}

bool isForm(const QString& path, const DamagedForm& form)
{
    // Tests whether bytes are given, not whether there are some: the empty file has an empty array
    // here. The kind is checked before opening, as opening a FIFO for reading could block.
    if (form.bytes) {
        QFile file(path);
        return kindOf(path) == S_IFREG && file.open(QIODevice::ReadOnly) && file.readAll() == *form.bytes;
    }
    const std::string name = form.name;
    if (name == "fifo")
        return kindOf(path) == S_IFIFO;
    if (name == "folder")
        return kindOf(path) == S_IFDIR;
    if (name == "socket")
        return kindOf(path) == S_IFSOCK;
    // Both link forms end here; where the link points is not compared.
    return kindOf(path) == S_IFLNK;
}

QStringList entriesStartingWith(const QString& folder, const QString& prefix)
{
    // The prefix becomes part of a wildcard pattern. QDir::System is what brings in FIFOs, sockets
    // and broken links.
    return QDir(folder).entryList({prefix + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Name);
}

FifoWatchdog::FifoWatchdog(QStringList fifos, int limitMs)
    : fifos_(std::move(fifos))
{
    thread_ = std::thread([this, limitMs] {
        std::unique_lock lock(mutex_);
        // The condition is also tested before waiting, so a finish() that came first is not
        // missed.
        if (finished_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done_; }))
            return;
        timedOut_ = true;
        // A writer that comes and goes lets a blocked open return and its read see the end; again
        // until the work is over, for a reader that opens again.
        do {
            for (const QString& fifo : fifos_) {
                // A non-blocking open for writing fails at once when nobody has the FIFO open for
                // reading, so the watchdog cannot get stuck itself.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        } while (!finished_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }));
    });
}

FifoWatchdog::~FifoWatchdog()
{
    // A std::thread destroyed while joinable ends the program, so the thread is joined even if the
    // test left early.
    finish();
}

bool FifoWatchdog::finish()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's test and its wait.
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Read without the lock because the thread has ended by now. A second call skips the join and
    // gives the same answer.
    return !timedOut_;
}
