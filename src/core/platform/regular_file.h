#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The files the program keeps for itself (preferences, pending progress, the record of a move,
// recordings) are read only when they are regular files. A FIFO in a file's place would block its
// reader until something writes to it, a device may act on being opened, and a folder or socket
// cannot be read at all: none of these is opened. A symbolic link counts as what it points to.
namespace regular_file {

struct Contents {
    enum class Outcome {
        Absent, // nothing at the path
        Read, // bytes holds the whole file
        NotRegular, // something other than a regular file (or a link to nothing) is there
        Unreadable, // a regular file that cannot be opened or read
    };
    Outcome outcome = Outcome::Absent;
    QByteArray bytes;
    // Why it was not read, for the log; empty when it was read or absent.
    QString error;

    bool isRead() const { return outcome == Outcome::Read; }
};

// Reads the whole file. Never waits on the file: it is looked at before it is opened, opened
// without blocking and looked at again once open, so a FIFO put in its place meanwhile is refused
// too.
Contents readWhole(const QString& path);

// Moves whatever is at path (a file, a folder, a FIFO ...) aside to
// "<path>.damaged-<date>-<time>" (UTC; "-2", "-3" ... added when that name is taken), so that
// nothing of it is lost and the name is free for a new file. The new path, or nothing when it
// could not be moved.
std::optional<QString> setAside(const QString& path);

// The name setAside moves the path to: "<path>.damaged-<date>-<time>", with "-2", "-3" ... added
// while that name, or that name with one of the companion suffixes (a database's "-wal" beside
// it), is taken.
QString setAsideName(const QString& path, const QStringList& companionSuffixes = {});

} // namespace regular_file
