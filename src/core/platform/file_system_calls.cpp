#include "core/platform/file_system_calls.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {

int systemOpen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int systemFstat(int fd, struct stat* status)
{
    return ::fstat(fd, status);
}

int systemMayWrite(const char* path)
{
    // By the effective rights: root without the right to pass over permissions is refused too.
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

int systemSyncFileSystem(int fd)
{
#ifdef __linux__
    return ::syncfs(fd);
#else
    // No call for one file system: all of them.
    (void)fd;
    ::sync();
    return 0;
#endif
}

const FileSystemCalls systemCalls {
    systemOpen, ::write, ::fsync, systemFstat, ::close, ::rename, ::unlink, systemMayWrite, systemSyncFileSystem,
};

std::atomic<const FileSystemCalls*> installed {&systemCalls};

} // namespace

const FileSystemCalls& FileSystemCalls::system()
{
    return systemCalls;
}

const FileSystemCalls& FileSystemCalls::current()
{
    return *installed.load();
}

const FileSystemCalls* FileSystemCalls::install(const FileSystemCalls* calls)
{
    return installed.exchange(calls ? calls : &systemCalls);
}
