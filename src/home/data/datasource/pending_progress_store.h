#pragma once

#include "core/database/tables/user_progress_table.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The progress rows that a learner's session ended without the server accepting them, kept for
// that learner's next login: one JSON file per learner in the application-data folder,
// "pending_progress_<user id>.json". Rows set aside while no learner was signed in belong to
// nobody known; they go to "pending_progress_unassigned.json", which no login sends. Rows of a
// learner whose id was lost with a damaged preferences file go to "pending_progress_next_login.json",
// which the next login takes as its own.
//
// Only a regular file is read: anything else in a file's place (a FIFO, a folder) counts as a file
// that cannot be understood.
//
// A file is always replaced whole (CheckedFileWrite), so it holds either the old list or the new
// one; a refused write throws with the old list kept. Every operation reads and writes the file itself: nothing is
// cached, so stores made at different times see the same rows.
class PendingProgressStore {
public:
    // The file could not be read, written or understood; what() says why (no row data).
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit PendingProgressStore(QString folder);

    // The rows of a learner, in the order they were set aside; empty when there is no file.
    // Throws Error when the file cannot be read or is not such a list.
    QList<UserProgressTableData> rowsOf(std::optional<qint64> userId) const;
    // The rows of a learner, as rowsOf; a file that cannot be understood is moved aside (its name
    // gets ".damaged-<date>-<time>"; nothing is deleted) and gives no rows. Throws Error when it can
    // be neither read nor moved.
    QList<UserProgressTableData> readableRowsOf(std::optional<qint64> userId);
    // Appends rows to the learner's list, begun anew when the file cannot be understood (it is
    // moved aside as readableRowsOf does). Throws Error, with the file as it was, when the new list
    // cannot be written.
    void add(std::optional<qint64> userId, const QList<UserProgressTableData>& rows);
    // Removes each of these rows once from the learner's list (rows the server has accepted); the
    // file goes when no row is left. Throws Error, with the file as it was, on a failure.
    void remove(qint64 userId, const QList<UserProgressTableData>& rows);

    // Appends rows whose learner is not known to the list that the next login takes.
    void addForNextLogin(const QList<UserProgressTableData>& rows);
    // The rows kept for the next login become the learner's own (added to their list, then the
    // list for the next login goes); how many. Throws Error when they cannot be moved.
    int handNextLoginRowsTo(qint64 userId);

    // Moves every pending file of the folder that cannot be read or understood aside, as
    // readableRowsOf does; the names they had. One that cannot be moved is logged and stays.
    QStringList setAsideUnreadable();

    QString fileOf(std::optional<qint64> userId) const;
    QString nextLoginFile() const;

    // The rows as the file keeps them, and back; fromJson throws Error on anything else.
    static QByteArray toJson(const QList<UserProgressTableData>& rows);
    static QList<UserProgressTableData> fromJson(const QByteArray& json);

private:
    static QList<UserProgressTableData> rowsIn(const QString& path);
    static QList<UserProgressTableData> readableRowsIn(const QString& path);
    static void setAsideDamaged(const QString& path, const Error& error);
    void write(const QString& path, const QList<UserProgressTableData>& rows) const;

    QString folder_;
};
