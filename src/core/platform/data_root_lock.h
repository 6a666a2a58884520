#pragma once

#include <QString>

// One run of the program per data root. A second start on a root that a running program holds
// (two presses on a launcher) would settle, sweep and write the files of the first one's work: its
// downloads under way, its unpacking, a move of recordings it has not yet committed. So main takes
// this lock before it reads, settles or sweeps anything there, and holds it for the run.
//
// The lock is the system's (flock) on a file in the folder ("korumbela.lock"), or on the folder
// itself where no such file can be made or opened (a read-only data root). The system lets it go
// with the process however the process ends, so a run that crashed or was killed leaves no stale
// lock behind; the file stays and is taken again. It is not handed on to the processes the program
// starts (a speech daemon it spawns outlives it).
class DataRootLock {
public:
    enum class State {
        held, // this run is the only one on the root
        heldByAnother, // another run holds it: this one must touch nothing there
        unavailable, // the system could not lock it (logged): the run goes on unguarded
    };

    static inline const QString fileName = QStringLiteral("korumbela.lock");

    explicit DataRootLock(const QString& folder);
    ~DataRootLock();
    DataRootLock(const DataRootLock&) = delete;
    DataRootLock& operator=(const DataRootLock&) = delete;

    State state() const { return state_; }
    bool isHeldByAnother() const { return state_ == State::heldByAnother; }

private:
    int fd_ = -1;
    State state_ = State::unavailable;
};
