#pragma once

#include <QString>

#include <functional>

// Files that refuse to be written, for the tests of a database that takes no writes, in ways that
// hold whatever rights the test runs with (root passes by file permissions).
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
class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void refuseWritesTo(const QString& databasePath);
    void fill(const QString& databasePath);
    void watchReads(const QString& databasePath, std::function<void()> onRead);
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
