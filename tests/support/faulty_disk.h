#pragma once

#include <QString>

#include <functional>

// Files that refuse to be written, for the tests of a database that takes no writes and of the
// program's own files, in ways that hold whatever rights the test runs with (root passes by file
// permissions).
//
// FaultyDisk stands between SQLite and the disk, as SQLite's default file layer while it lives, so
// the program's own connections go through it; files it was not told of pass straight on.
// - refuseWritesTo: the system will not open the database file for writing, as for a file made
//   immutable (chattr +i) or on a read-only mount, root included. SQLite then does what it does
//   when open(O_RDWR) fails: it opens the file for reading only, and says nothing.
// - fill: the disk is full for the database file and its journals, from now on, for the files
//   already open too: every write fails as SQLite reports ENOSPC (SQLITE_FULL). Reads go on.
// - watchReads: calls back before each read of the database file or its journals (on the reading
//   thread), for a test to act at a moment inside a long statement.
// Connections opened meanwhile keep working after it has gone.
//
// It also stands between the program's own files and the disk: the system calls of
// CheckedFileWrite (FileSystemCalls) are its own while it lives, passing on to the system's on real
// files. refuseFiles(folder, fault) makes every write of a file in the folder, or below it, meet
// the fault from then on, as the system would.
class FaultyDisk {
public:
    enum class FileFault {
        fullAtWrite, // the first write takes a byte, the next one finds no room (ENOSPC)
        fullAtSync, // the bytes are taken; the wait for the disk finds no room (ENOSPC at fsync, and at
                    // the sync of a whole file system through a folder below the faulty one)
        fullAtClose, // as a network disk: no room, said only at the close
        shortFile, // every write says it took all; the disk keeps half (what a library that lies leaves)
        readOnlyFile, // a file that is there may not be written (EACCES, as chmod a-w for a learner)
        readOnlyFolder, // no file can be made in the folder (EACCES)
        renameRefused, // the new copy cannot take the name (EPERM, as over an immutable file)
        killedBeforeRename, // the process is killed (SIGKILL) with the new copy whole on disk, before
                            // the rename: only in a program of its own
    };

    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void refuseWritesTo(const QString& databasePath);
    void fill(const QString& databasePath);
    void watchReads(const QString& databasePath, std::function<void()> onRead);

    void refuseFiles(const QString& folder, FileFault fault);
    // The files refuse no more.
    void mendFiles();
};

// While it lives, the calling thread has no right to pass over file permissions: a file or folder
// without write permission refuses it, as it does a learner who is not root. Outside root it
// changes nothing. (Capabilities belong to each thread: the test's other threads keep theirs.)
class WithoutOverridingFilePermissions {
public:
    WithoutOverridingFilePermissions();
    ~WithoutOverridingFilePermissions();
    WithoutOverridingFilePermissions(const WithoutOverridingFilePermissions&) = delete;
    WithoutOverridingFilePermissions& operator=(const WithoutOverridingFilePermissions&) = delete;

    // False when the rights could not be given up (the test cannot then show what it means to).
    bool holds() const { return holds_; }

private:
    bool dropped_ = false;
    bool holds_ = true;
    unsigned saved_[2] = {0, 0};
};
