#pragma once

#include "support/busy_machine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

// What the start-up tests put in the place of a file the program reads at start.
struct DamagedForm {
    const char* name;
    // Puts the damaged form at the path (its folder exists); false when it could not.
    std::function<bool(const QString& path)> make;
    // The bytes a regular file of this form holds; other forms are not regular files.
    std::optional<QByteArray> bytes;
};

// The form's name, for the tests' names and messages.
void PrintTo(const DamagedForm& form, std::ostream* out);

// Garbage, an empty file, the given truncation of a good file, a FIFO, a folder, a socket, a
// symbolic link to a FIFO and one to /dev/zero (whose reading would never end).
std::vector<DamagedForm> damagedForms(const QByteArray& truncated);

// Whether the entry at path (not followed) is the damaged form: the same bytes for a regular
// file, the same kind of entry otherwise.
bool isForm(const QString& path, const DamagedForm& form);

// The entries of folder whose names begin with prefix, hidden ones and those that are no regular
// files included.
QStringList entriesStartingWith(const QString& folder, const QString& prefix);

// Guards work of the program that must not wait on a FIFO. Should it not have ended within the
// limit, the FIFOs are opened for writing and closed again, which ends a reader stuck in them, so
// the test fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(QStringList fifos, int limitMs = busyMachineLimitMs);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Called once the guarded work has returned: true when it did so within the limit.
    bool finish();

private:
    QStringList fifos_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool timedOut_ = false;
    std::thread thread_;
};
