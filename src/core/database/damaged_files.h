#pragma once

#include <QString>

#include <functional>

namespace db {

// What this run knows of database files that cannot be used as they should.
//
// A file found damaged while in use (a read met a damaged page, or the check in the background
// found one) is not moved while the program has it open: from then on every connection to it only
// reads (so nothing written can spread the damage), a mark beside it asks the next start to move
// it aside, and the listener hears of it once.
//
// A file that takes no writes (it opened only for reading, or a write was refused: a full disk, a
// read-only mount) stays in use for reading; the listener hears of it once. Nothing is marked: the
// next start finds it out again, or finds it writable.
class DamagedFiles {
public:
    enum class Trouble { damaged, cannotWrite };
    // Called on the thread that found the trouble, with the database file's path.
    using Listener = std::function<void(const QString& databasePath, Trouble trouble)>;

    // The mark beside a database file: its text is the reason, for the log of the next start.
    static QString markPath(const QString& databasePath);

    // Records the damage. The first report of a file in this run logs the reason, writes the mark
    // and calls the listener; later ones do nothing. True for the first.
    static bool report(const QString& databasePath, const QString& reason);
    // Whether the file was reported in this run.
    static bool isDamaged(const QString& databasePath);
    // Changes with every first report of damage, so a connection notices one with a single read.
    static int generation();

    // Records that the file takes no writes. The first report of a file in this run logs the
    // reason and calls the listener; later ones do nothing. True for the first.
    static bool reportCannotWrite(const QString& databasePath, const QString& reason);
    // Whether the file was reported as taking no writes in this run.
    static bool cannotWrite(const QString& databasePath);

    // Installs the listener and returns the previous one; an empty one removes it. It is called
    // while the record is locked: it must only hand the news on (post it to its thread).
    static Listener setListener(Listener listener);
};

} // namespace db
