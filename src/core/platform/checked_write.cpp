#include "core/platform/checked_write.h"

#include "core/platform/file_system_calls.h"
#include "core/platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Cause = WriteOutcome::Cause;

// A scratch file: ".<name>.writing-" and six letters or digits. No file of ours is named so.
const QString scratchMark = QStringLiteral(".writing-");
constexpr int scratchLetters = 6;

QString scratchNameOf(const QString& fileName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = u'.' + fileName + scratchMark;
    for (int i = 0; i < scratchLetters; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

// What an error of the system means for the learner, when it is not the step's own cause.
Cause causeOf(int error, Cause otherwise)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Cause::diskFull;
    case EROFS: return Cause::readOnlyFolder;
    default: return otherwise;
    }
}

Cause refusedFolderOr(int error, Cause otherwise)
{
    return error == EACCES || error == EPERM ? Cause::readOnlyFolder : causeOf(error, otherwise);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The folder's entry for the renamed file reaches the disk. A file system that cannot sync a
// folder says so (EINVAL): nothing to wait for there.
void syncFolder(const QString& folder)
{
    const FileSystemCalls& calls = FileSystemCalls::current();
    const int fd = calls.open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (calls.fsync(fd) != 0 && errno != EINVAL)
        Log::write(QStringLiteral("The folder of a file just written did not reach the disk: ") + folder
            + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    calls.close(fd);
}

} // namespace

CheckedFileWrite::CheckedFileWrite(QString target)
    : CheckedFileWrite(std::move(target), Options {})
{
}

CheckedFileWrite::CheckedFileWrite(QString target, Options options)
    : target_(std::move(target))
    , options_(std::move(options))
{
}

CheckedFileWrite::~CheckedFileWrite()
{
    cancel();
}

WriteOutcome CheckedFileWrite::replace(const QString& target, QByteArrayView content)
{
    return replace(target, content, Options {});
}

WriteOutcome CheckedFileWrite::replace(const QString& target, QByteArrayView content, Options options)
{
    CheckedFileWrite file(target, std::move(options));
    if (!file.open() || !file.write(content))
        return file.outcome();
    return file.commit();
}

bool CheckedFileWrite::open()
{
    if (fd_ >= 0 || !outcome_.newComplete())
        return false;
    const FileSystemCalls& calls = FileSystemCalls::current();
    // As QSaveFile does: a link keeps leading to the file it led to.
    path_ = target_;
    if (const QFileInfo link(target_); link.isSymLink() && !link.canonicalFilePath().isEmpty())
        path_ = link.canonicalFilePath();
    struct stat existing {};
    const bool exists = ::stat(encoded(path_).constData(), &existing) == 0;
    // A file its owner made read-only is not written over, though its folder would allow it.
    if (exists && calls.mayWrite(encoded(path_).constData()) != 0) {
        const int error = errno;
        return refuse(causeOf(error, Cause::readOnlyFile), QStringLiteral("the file may not be written"), error);
    }
    const QString folder = options_.scratchFolder.isEmpty() ? QFileInfo(path_).absolutePath() : options_.scratchFolder;
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        scratch_ = folder + u'/' + scratchNameOf(QFileInfo(path_).fileName());
        fd_ = calls.open(encoded(scratch_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fd_ < 0 && error != EEXIST)
            break;
    }
    if (fd_ < 0) {
        scratch_.clear();
        return refuse(refusedFolderOr(error, Cause::other), QStringLiteral("no file can be made beside it"), error);
    }
    if (exists)
        ::fchmod(fd_, existing.st_mode & 07777);
    return true;
}

bool CheckedFileWrite::write(QByteArrayView bytes)
{
    if (fd_ < 0)
        return false;
    const FileSystemCalls& calls = FileSystemCalls::current();
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t done = calls.write(fd_, data, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (done < 0 && errno == EINTR)
            continue;
        // A regular file that takes nothing has no room left for it.
        const int error = done < 0 ? errno : ENOSPC;
        if (done <= 0)
            return refuse(causeOf(error, Cause::other), QStringLiteral("it cannot be written"), error);
        data += done;
        left -= done;
        written_ += done;
    }
    return true;
}

WriteOutcome CheckedFileWrite::commit()
{
    if (fd_ < 0) {
        if (outcome_.newComplete())
            refuse(Cause::other, QStringLiteral("it was not opened"), 0);
        return outcome_;
    }
    const FileSystemCalls& calls = FileSystemCalls::current();
    // Where a disk that takes the bytes into memory finds out it has no room for them.
    if (options_.synced && calls.fsync(fd_) != 0 && errno != EINVAL) {
        const int error = errno;
        refuse(causeOf(error, Cause::other), QStringLiteral("it did not reach the disk"), error);
        return outcome_;
    }
    struct stat written {};
    if (calls.fstat(fd_, &written) != 0) {
        const int error = errno;
        refuse(Cause::other, QStringLiteral("its size cannot be read"), error);
        return outcome_;
    }
    // The bytes were all taken, yet the file is shorter: only a disk without room does that.
    if (written.st_size != written_) {
        refuse(Cause::diskFull,
            QStringLiteral("the disk kept %1 of its %2 bytes").arg(qint64(written.st_size)).arg(written_), 0);
        return outcome_;
    }
    const int fd = std::exchange(fd_, -1);
    // Some file systems report a failed write only here. The descriptor is gone either way.
    if (calls.close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        refuse(causeOf(error, Cause::other), QStringLiteral("it could not be closed"), error);
        return outcome_;
    }
    if (calls.rename(encoded(scratch_).constData(), encoded(path_).constData()) != 0) {
        const int error = errno;
        refuse(causeOf(error, Cause::renameRefused), QStringLiteral("the new copy cannot take its name"), error);
        return outcome_;
    }
    scratch_.clear();
    if (options_.synced)
        syncFolder(QFileInfo(path_).absolutePath());
    return outcome_;
}

void CheckedFileWrite::cancel()
{
    dropScratch();
}

void CheckedFileWrite::dropScratch()
{
    const FileSystemCalls& calls = FileSystemCalls::current();
    if (fd_ >= 0)
        calls.close(std::exchange(fd_, -1));
    if (!scratch_.isEmpty() && calls.unlink(encoded(scratch_).constData()) != 0 && errno != ENOENT)
        Log::write(QStringLiteral("A scratch file could not be removed; the next start removes it: ") + scratch_);
    scratch_.clear();
}

bool CheckedFileWrite::refuse(Cause cause, const QString& step, int error)
{
    dropScratch();
    outcome_.cause = cause;
    outcome_.error = target_ + QStringLiteral(": ") + step;
    if (error != 0)
        outcome_.error += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    WriteRefusals::report(target_, outcome_, options_.toldByCaller);
    return false;
}

namespace {

// A call beside the writes themselves (a folder made, a file renamed into place, a sync) that
// failed: reported as a refused write when the disk refused it (no room, read-only, no right),
// since that is what the learner is to be told; any other failure is the caller's alone.
WriteOutcome failedCall(const QString& target, const QString& step, int error, Cause otherwise, const CheckedFileWrite::Options& options)
{
    WriteOutcome failed {refusedFolderOr(error, otherwise), target + QStringLiteral(": ") + step + QStringLiteral(": ")
            + QString::fromLocal8Bit(std::strerror(error))};
    if (failed.cause != otherwise)
        WriteRefusals::report(target, failed, options.toldByCaller);
    return failed;
}

} // namespace

WriteOutcome CheckedFileWrite::makeFolder(const QString& folder, const Options& options)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (!error)
        return {};
    return failedCall(folder, QStringLiteral("the folder cannot be made"), error.value(), Cause::other, options);
}

WriteOutcome CheckedFileWrite::renameInto(const QString& from, const QString& to, const Options& options)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    if (!error)
        return {};
    return failedCall(to, QStringLiteral("cannot move ") + from + QStringLiteral(" here"), error.value(), Cause::renameRefused, options);
}

WriteOutcome CheckedFileWrite::syncFileSystemOf(const QString& folder, const Options& options)
{
    const FileSystemCalls& calls = FileSystemCalls::current();
    // Named as a folder ("…/"), as the files below it are.
    const int fd = calls.open(encoded(QDir::cleanPath(folder) + u'/').constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (calls.syncFileSystem(fd) != 0)
            error = errno;
        calls.close(fd);
    }
    if (error == 0)
        return {};
    // What did not reach the disk was not written, whatever the reason.
    WriteOutcome failed = failedCall(folder, QStringLiteral("what was written there did not reach the disk"), error, Cause::other, options);
    if (failed.cause == Cause::other)
        WriteRefusals::report(folder, failed, options.toldByCaller);
    return failed;
}

QStringList CheckedFileWrite::sweepScratchFiles(const QString& folder)
{
    QStringList removed;
    // No folder named is not the working folder.
    if (folder.isEmpty())
        return removed;
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral(".*") + scratchMark + QString(scratchLetters, u'?')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (QFile::remove(QDir(folder).filePath(name)))
            removed << name;
    }
    if (!removed.isEmpty())
        Log::write(QStringLiteral("Removed what writes cut off with their run left: ") + removed.join(QStringLiteral(", ")));
    return removed;
}

namespace {

struct Refusals {
    QMutex mutex;
    // Told by the notice: the kind, and the file.
    QSet<std::pair<int, QString>> told;
    WriteRefusals::Listener listener;
};

Refusals& refusals()
{
    static Refusals instance;
    return instance;
}

std::atomic<int> refusedCounts[2] {0, 0};

QString wordsFor(Cause cause)
{
    switch (cause) {
    case Cause::diskFull: return QStringLiteral("the disk is full");
    case Cause::readOnlyFile: return QStringLiteral("the file is read-only");
    case Cause::readOnlyFolder: return QStringLiteral("its folder is read-only");
    case Cause::renameRefused: return QStringLiteral("the new copy could not take its name");
    default: return QStringLiteral("it could not be written");
    }
}

} // namespace

WriteRefusals::Kind WriteRefusals::kindOf(Cause cause)
{
    return cause == Cause::diskFull ? Kind::diskFull : Kind::cannotWrite;
}

void WriteRefusals::report(const QString& target, const WriteOutcome& refused, bool toldByCaller)
{
    const Kind kind = kindOf(refused.cause);
    ++refusedCounts[int(kind)];
    Log::write(QStringLiteral("A file was not written (") + wordsFor(refused.cause) + QStringLiteral("); what it held is kept: ")
        + refused.error);
    if (toldByCaller)
        return;
    Refusals& r = refusals();
    const QMutexLocker lock(&r.mutex);
    r.told.insert({int(kind), QFileInfo(target).absoluteFilePath()});
    if (r.listener)
        r.listener(kind);
}

int WriteRefusals::count(Kind kind)
{
    return refusedCounts[int(kind)].load();
}

QList<WriteRefusals::Kind> WriteRefusals::toldKindsUnder(const QString& folder)
{
    const QString prefix = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
    Refusals& r = refusals();
    const QMutexLocker lock(&r.mutex);
    QList<Kind> kinds;
    for (const auto& [kind, path] : r.told)
        if (path.startsWith(prefix) && !kinds.contains(Kind(kind)))
            kinds << Kind(kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

WriteRefusals::Listener WriteRefusals::setListener(Listener listener)
{
    Refusals& r = refusals();
    const QMutexLocker lock(&r.mutex);
    std::swap(r.listener, listener);
    return listener;
}
