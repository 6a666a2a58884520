#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The system calls through which the program writes its own files (CheckedFileWrite), and nothing
// else: a test puts calls of its own in their place to make the disk refuse as a real one does
// (full, read-only, a rename refused), whatever rights the test runs with. Each is the system's
// call by default and answers as it does: -1 with errno set.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*fstat)(int fd, struct stat* status);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    // Whether this process may write the file (faccessat with W_OK, by its effective rights).
    int (*mayWrite)(const char* path);
    // Waits for everything written to the file system that holds the open file or folder.
    int (*syncFileSystem)(int fd);

    static const FileSystemCalls& system();
    // The calls in use now.
    static const FileSystemCalls& current();
    // Puts calls in place (nullptr: the system's) and gives the ones that were; the calls must
    // outlive their use. Meant for tests, set while no file is being written.
    static const FileSystemCalls* install(const FileSystemCalls* calls);
};
