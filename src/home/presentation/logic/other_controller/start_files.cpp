#include "home/presentation/logic/other_controller/start_files.h"

#include "core/platform/checked_write.h"
#include "core/platform/platform.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/reply_body.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"

namespace start_files {

const QString preferencesMessage = QStringLiteral(
    "The settings saved on this computer could not be read. They were set aside and the usual settings are "
    "used, so please log in again. Progress not yet sent to the server is kept and sent at the next login.");
const QString pendingProgressMessage = QStringLiteral(
    "Progress saved on this computer could not be read. It was kept aside, and nothing was deleted.");
const QString moveRecordMessage = QStringLiteral(
    "A download of recordings that was cut off left a record that could not be read. It was set aside; some "
    "recordings may not match their lessons until the lessons are downloaded again.");

QStringList settle(bool preferencesSetAside, const QString& supportFolder, HomeRemoteDatasource& database,
    const UseCases& useCases)
{
    QStringList messages;
    if (preferencesSetAside)
        messages << preferencesMessage;
    // What writes and answers cut off with the last run left (the program killed, the power gone).
    CheckedFileWrite::sweepScratchFiles(supportFolder);
    CheckedFileWrite::sweepScratchFiles(Platform::current().folders->downloads());
    ReplyBody::sweepSpoolFiles(supportFolder);
    // A content refresh cut off last time is finished or undone before any lesson reads the
    // recordings.
    if (!content_archive::settleContentFolders(supportFolder, database).isEmpty())
        messages << moveRecordMessage;
    // Before anything adds to them, so a damaged one is told of here and not only moved aside.
    if (!PendingProgressStore(supportFolder).setAsideUnreadable().isEmpty())
        messages << pendingProgressMessage;
    if (preferencesSetAside)
        SessionController::keepProgressOfLostLearner(useCases.setAsideProgressForNextLogin);
    else
        // A learner whose token did not survive the last run logs in again.
        SessionController::endSessionWithoutToken(useCases.setAsideProgress);
    return messages;
}

} // namespace start_files
