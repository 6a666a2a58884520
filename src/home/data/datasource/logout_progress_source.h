#pragma once

#include "core/database/tables/user_progress_table.h"

#include <QList>

#include <optional>

// What the server logout and the login need of the learner's progress: the rows of the local
// table, which belong to the learner who is signed in, and the rows set aside for a learner whose
// session ended before the server accepted them. Every operation may throw on a failure of the
// database or of the pending file.
class LogoutProgressSource {
public:
    virtual ~LogoutProgressSource() = default;

    // Every progress row of every course language that the server has not taken yet, in insertion
    // order, for the logout of the learner; but a row whose taking nothing could record (the table
    // refuses to delete it, and the preferences to mark it) while the next start takes it for the
    // learner's is left for their next login: sent now, it would be sent again then.
    virtual QList<UserProgressTableData> progressRowsToUpload(std::optional<qint64> learner) = 0;
    // These rows, which the server has taken while they stay in the table, are not to be sent again.
    virtual void markOnServer(const QList<UserProgressTableData>& rows) = 0;
    // Deletes these rows of the table, which the server has accepted (unless changed since read);
    // a table that refuses keeps them marked as on the server instead (markOnServer).
    virtual int deleteUploadedRows(const QList<UserProgressTableData>& rows) = 0;
    // Sets every row of the table that the server has not taken aside as the learner's pending
    // progress (none: nobody known) and empties the table, or leaves its rows to nobody when it
    // refuses; how many rows moved.
    virtual int setAsideAllProgress(std::optional<qint64> userId) = 0;
    // The learner's pending progress, in the order it was set aside; what cannot be understood is
    // kept aside under a damaged name and gives nothing. Rows kept for the next login (their learner
    // was lost with a damaged preferences file) become this learner's first; rows kept for them
    // where no file took them come last. Rows left in the table by nobody known are set aside as
    // nobody's first: at a login, nothing in the table is the new learner's.
    virtual QList<UserProgressTableData> pendingProgress(qint64 userId) = 0;
    // Removes these rows, which the server has accepted, from the learner's pending progress.
    virtual void removeUploadedPending(qint64 userId, const QList<UserProgressTableData>& rows) = 0;
};
