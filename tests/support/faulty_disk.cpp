/*
 * Puts faults under the program at two levels: a SQLite VFS that wraps the default one, and a
 * table of FileSystemCalls for the program's own files. While a FaultyDisk lives, both are in
 * place, and its methods name the paths that are to fail. Each level keeps its own state under its
 * own mutex and leads an open file back to its path, by a number stored in the SQLite file or by
 * descriptor, before it fails the call or passes it on. Apart from these, a guard takes from root
 * the capabilities that override file permissions, for as long as it lives.
 */
#include "support/faulty_disk.h"

#include "core/platform/file_system_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// One name for a file whatever path led to it: the folder's real path and the file's name (a
// journal that does not exist yet has no real path of its own).
QString keyOf(const QString& path)
{
    // With /tmp/link pointing to /tmp/real, "/tmp/link/a.db" gives "/tmp/real/a.db". Only the
    // folder is resolved, and a folder that does not exist keeps its absolute path, so a path
    // registered before its folder exists may get another key later.
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
}

struct Faults {
    std::mutex mutex;
    QSet<QString> refused; // database files
    QSet<QString> full; // database files, whose journals are full too
    // Only ever grows, so a number held by an open file stays valid. A database and its journals
    // share one.
    QHash<QString, std::function<void()>> readWatchers; // by database file, for its journals too
    // The database file of each file opened through the layer, by the number its file keeps.
    QStringList opened;
};

Faults& faults()
{
    static Faults instance;
    return instance;
}

// Null until the first FaultyDisk; set once and kept for the life of the process.
sqlite3_vfs* original = nullptr;
sqlite3_vfs layer;

// Our file: the real one follows it in the same allocation. SQLite allocates it as raw memory, so
// it holds only plain values.
struct LayerFile {
    // Must stay first: SQLite hands back a pointer to this member, and the casts take it for the
    // whole LayerFile.
    sqlite3_file base;
    sqlite3_file* real;
    qsizetype database; // in Faults::opened; -1 for a file without a name
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<LayerFile*>(file)->real;
}

int layerClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int layerRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    std::function<void()> watcher;
    if (const qsizetype database = reinterpret_cast<LayerFile*>(f)->database; database >= 0) {
        // The watcher is copied under the lock and called after it is released, so it may itself
        // use FaultyDisk or SQLite without a deadlock. It runs on the reading thread, before the
        // bytes are read.
        const std::lock_guard lock(faults().mutex);
        watcher = faults().readWatchers.value(faults().opened.at(database));
    }
    if (watcher)
        watcher();
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
// Whether the disk is full for the file, at this moment: a disk fills up while files are open.
bool isFull(sqlite3_file* f)
{
    const qsizetype database = reinterpret_cast<LayerFile*>(f)->database;
    const std::lock_guard lock(faults().mutex);
    return database >= 0 && faults().full.contains(faults().opened.at(database));
}

int layerWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    // The number leads to the database's key, so filling "/t/a.db" fails writes to "/t/a.db-wal"
    // as well.
    if (isFull(f))
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int layerTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int layerSync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int layerFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int layerLock(sqlite3_file* f, int lock)
{
    return realOf(f)->pMethods->xLock(realOf(f), lock);
}
int layerUnlock(sqlite3_file* f, int lock)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), lock);
}
int layerCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int layerFileControl(sqlite3_file* f, int op, void* argument)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, argument);
}
int layerSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int layerDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int layerShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int layerShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void layerShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int layerShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int layerFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int layerUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Version 3 promises SQLite the shared-memory methods and the fetch pair. The entries are
// positional and must keep the order of the struct's fields.
const sqlite3_io_methods layerMethods = {
    3, layerClose, layerRead, layerWrite, layerTruncate, layerSync, layerFileSize, layerLock, layerUnlock,
    layerCheckReservedLock, layerFileControl, layerSectorSize, layerDeviceCharacteristics, layerShmMap, layerShmLock,
    layerShmBarrier, layerShmUnmap, layerFetch, layerUnfetch,
};

// The database file a journal belongs to.
QString databaseOf(const QString& path)
{
    // "/t/a.db-wal" gives "/t/a.db"; a path with none of these endings comes back unchanged.
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        if (path.endsWith(QLatin1String(suffix)))
            return path.chopped(qsizetype(std::strlen(suffix)));
    return path;
}

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* ours = reinterpret_cast<LayerFile*>(file);
    // The space behind ours exists because the constructor adds the original's szOsFile to the
    // size of LayerFile.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->database = -1;
    // SQLite passes no name for some temporary files; they keep -1 and meet no fault.
    if (name) {
        const QString key = keyOf(QString::fromUtf8(name));
        // A refused database still opens, read-only, if it exists. The create flag goes too, so a
        // missing one fails to open.
        const std::lock_guard lock(faults().mutex);
        // What SQLite's own layer does when the system refuses to open the file for writing.
        if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) && faults().refused.contains(key))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        QStringList& opened = faults().opened;
        // Opening "/t/a.db" first gives 0; its "-wal" then finds the same entry and gets 0 too.
        ours->database = opened.indexOf(databaseOf(key));
        if (ours->database < 0) {
            opened.append(databaseOf(key));
            ours->database = opened.size() - 1;
        }
    }
    // The original gets itself as the VFS, and the very name pointer SQLite passed, since URI
    // parameters may be stored behind the name.
    const int result = original->xOpen(original, name, ours->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    ours->base.pMethods = ours->real->pMethods ? &layerMethods : nullptr;
    return result;
}

// ---- the program's own files ----

using FileFault = FaultyDisk::FileFault;

struct FileFaults {
    std::mutex mutex;
    // By folder (a key of keyOf, ending with "/").
    QHash<QString, FileFault> folders;
    // The files opened through the calls, by descriptor.
    QHash<int, QString> opened;
};

FileFaults& fileFaults()
{
    static FileFaults instance;
    return instance;
}

std::optional<FileFault> faultOf(const QString& path)
{
    const QString key = keyOf(path);
    const std::lock_guard lock(fileFaults().mutex);
    // The key's final "/" makes "/t/data/" cover "/t/data/x/y" but not "/t/database/y". The hash
    // has no order, so registered folders should not nest with different faults.
    for (auto it = fileFaults().folders.cbegin(); it != fileFaults().folders.cend(); ++it)
        if (key.startsWith(it.key()))
            return it.value();
    return std::nullopt;
}

std::optional<FileFault> faultOf(int fd)
{
    QString path;
    {
        // The lock ends with this block because the other faultOf takes the same mutex, which is
        // not recursive. A descriptor not opened through these calls has no path and so no fault.
        const std::lock_guard lock(fileFaults().mutex);
        path = fileFaults().opened.value(fd);
    }
    return path.isEmpty() ? std::nullopt : faultOf(path);
}

bool is(std::optional<FileFault> found, FileFault fault)
{
    return found && *found == fault;
}

// Fails as a system call does: errno set, -1 returned.
int refused(int error)
{
    errno = error;
    return -1;
}

int faultyOpen(const char* path, int flags, mode_t mode)
{
    const QString name = QFile::decodeName(path);
    if ((flags & O_CREAT) && is(faultOf(name), FileFault::readOnlyFolder))
        return refused(EACCES);
    const int fd = FileSystemCalls::system().open(path, flags, mode);
    if (fd >= 0) {
        const std::lock_guard lock(fileFaults().mutex);
        // Replaces what an earlier file left under the same descriptor number.
        fileFaults().opened.insert(fd, name);
    }
    return fd;
}

ssize_t faultyWrite(int fd, const void* data, size_t size)
{
    const std::optional<FileFault> fault = faultOf(fd);
    // Writing 10 bytes to an empty file stores 1 and returns 1; the retry with the other 9 finds a
    // size of 1 and gets ENOSPC. This exercises both the short write and the error.
    if (is(fault, FileFault::fullAtWrite)) {
        struct stat status {};
        // A byte fits, then nothing.
        if (::fstat(fd, &status) != 0 || status.st_size > 0 || size == 0)
            return refused(ENOSPC);
        return FileSystemCalls::system().write(fd, data, 1);
    }
    // Reports success for bytes that were not stored: of 10 bytes 5 are written and 10 returned,
    // so only a look at the file's size or content shows the loss.
    if (is(fault, FileFault::shortFile)) {
        const ssize_t written = FileSystemCalls::system().write(fd, data, size / 2);
        return written < 0 ? written : ssize_t(size);
    }
    return FileSystemCalls::system().write(fd, data, size);
}

int faultyFsync(int fd)
{
    // The writes before this succeeded, so only a caller that checks the sync learns of the full
    // disk.
    if (is(faultOf(fd), FileFault::fullAtSync))
        return refused(ENOSPC);
    return FileSystemCalls::system().fsync(fd);
}

int faultySyncFileSystem(int fd)
{
    if (is(faultOf(fd), FileFault::fullAtSync))
        return refused(ENOSPC);
    return FileSystemCalls::system().syncFileSystem(fd);
}

int faultyClose(int fd)
{
    // The fault is looked up while the descriptor still has its path. The entry goes before the
    // real close, since afterwards another thread could be given the same number and lose its new
    // entry.
    const std::optional<FileFault> fault = faultOf(fd);
    {
        const std::lock_guard lock(fileFaults().mutex);
        fileFaults().opened.remove(fd);
    }
    const int closed = FileSystemCalls::system().close(fd);
    // The descriptor is already closed when this error is returned, so the caller must not close
    // it again.
    if (closed == 0 && is(fault, FileFault::fullAtClose))
        return refused(ENOSPC);
    return closed;
}

int faultyRename(const char* from, const char* to)
{
    // The target's folder decides, not the source's.
    const std::optional<FileFault> fault = faultOf(QFile::decodeName(to));
    if (is(fault, FileFault::renameRefused))
        return refused(EPERM);
    // SIGKILL ends the whole process with no destructors run, leaving the source under its old
    // name and the target untouched. The line is written directly to the descriptor, as no buffer
    // would be flushed.
    if (is(fault, FileFault::killedBeforeRename)) {
        const char line[] = "killed before the rename\n";
        ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
        (void)written;
        ::raise(SIGKILL);
    }
    return FileSystemCalls::system().rename(from, to);
}

int faultyMayWrite(const char* path)
{
    // Only this question is refused; faultyOpen and faultyWrite do not look at readOnlyFile.
    if (is(faultOf(QFile::decodeName(path)), FileFault::readOnlyFile))
        return refused(EACCES);
    return FileSystemCalls::system().mayWrite(path);
}

int passFstat(int fd, struct stat* status)
{
    return FileSystemCalls::system().fstat(fd, status);
}

int passUnlink(const char* path)
{
    return FileSystemCalls::system().unlink(path);
}

const FileSystemCalls faultyCalls {
    faultyOpen, faultyWrite, faultyFsync, passFstat, faultyClose, faultyRename, passUnlink, faultyMayWrite, faultySyncFileSystem,
};

} // namespace

FaultyDisk::FaultyDisk()
{
    FileSystemCalls::install(&faultyCalls);
    if (sqlite3_initialize() != SQLITE_OK)
        throw std::runtime_error("SQLite did not start");
    // Done once: while the layer is registered the default is the layer itself, and taking that
    // for the original would make layerOpen call itself without end.
    if (!original) {
        original = sqlite3_vfs_find(nullptr);
        // The copy keeps the original's other functions, such as delete and access; only opening
        // is replaced.
        layer = *original;
        layer.zName = "korumbela_faulty_disk";
        layer.szOsFile = int(sizeof(LayerFile)) + original->szOsFile;
        layer.xOpen = layerOpen;
    }
    // The 1 makes it the default, so connections opened from now on without naming a VFS pass
    // through it; those already open do not.
    sqlite3_vfs_register(&layer, 1);
}

FaultyDisk::~FaultyDisk()
{
    mendFiles();
    FileSystemCalls::install(nullptr);
    {
        const std::lock_guard lock(faults().mutex);
        faults().refused.clear();
        faults().full.clear();
        faults().readWatchers.clear();
        // The numbers stay: files opened meanwhile keep theirs.
    }
    // Connections opened through the layer keep it: it stays in memory, passing everything on.
    sqlite3_vfs_register(original, 1);
    sqlite3_vfs_unregister(&layer);
}

void FaultyDisk::refuseWritesTo(const QString& databasePath)
{
    // Looked at only when a file is opened, so call this before the connection opens.
    const std::lock_guard lock(faults().mutex);
    faults().refused.insert(keyOf(databasePath));
}

void FaultyDisk::watchReads(const QString& databasePath, std::function<void()> onRead)
{
    // One watcher per database: a second call replaces the first.
    const std::lock_guard lock(faults().mutex);
    faults().readWatchers.insert(keyOf(databasePath), std::move(onRead));
}

void FaultyDisk::fill(const QString& databasePath)
{
    // Takes effect at the next write, even on files already open, and lasts until the FaultyDisk
    // is destroyed; mendFiles() does not lift it.
    const std::lock_guard lock(faults().mutex);
    faults().full.insert(keyOf(databasePath));
}

void FaultyDisk::refuseFiles(const QString& folder, FileFault fault)
{
    const std::lock_guard lock(fileFaults().mutex);
    // Give the folder without a trailing slash and not as a symbolic link: "/t/data/" would become
    // "/t/data//", which no file's key starts with.
    fileFaults().folders.insert(keyOf(folder) + u'/', fault);
}

void FaultyDisk::mendFiles()
{
    // Descriptors keep their paths, so files still open simply stop failing.
    const std::lock_guard lock(fileFaults().mutex);
    fileFaults().folders.clear();
}

WithoutOverridingFilePermissions::WithoutOverridingFilePermissions()
{
    if (::geteuid() != 0)
        return;
    // Version 3 splits the sets into two 32-bit words, hence two data elements. The pid 0 means
    // the calling thread; other threads keep their capabilities.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        holds_ = false;
        return;
    }
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    // The two are numbers 1 and 2, so the mask is 2 | 4 = 6, all in the first word. The permitted
    // set is left alone, which is what lets the destructor raise them again.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header, data) == 0;
    holds_ = dropped_;
}

WithoutOverridingFilePermissions::~WithoutOverridingFilePermissions()
{
    if (!dropped_)
        return;
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    // Reads the sets afresh so that only the effective one is put back. Capabilities belong to a
    // thread, so the guard must be destroyed on the thread that made it.
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective = saved_[0];
    data[1].effective = saved_[1];
    ::syscall(SYS_capset, &header, data);
}
