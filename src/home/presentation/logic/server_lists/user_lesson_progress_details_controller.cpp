/*
 * Loads the attempts of one lesson and turns their status into a label and a colour. The
 * constructor starts the fetch, so a listener connected afterwards misses the first loading signal
 * and has to read state() once itself. State changes go through publish, which stores the new
 * state before it signals.
 */
#include "home/presentation/logic/server_lists/user_lesson_progress_details_controller.h"

#include "core/platform/log.h"
#include "home/domain/usecase/use_cases.h"

UserLessonProgressDetailsController::UserLessonProgressDetailsController(
    const QString& lessonId, const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , lessonId_(lessonId)
    , useCases_(useCases)
{
    fetchComplaintStatusListFromServer();
}

void UserLessonProgressDetailsController::publish(State state)
{
    state_ = std::move(state);
    emit stateChanged();
}

void UserLessonProgressDetailsController::fetchComplaintStatusListFromServer()
{
    if (state_.isLoading) {
        Log::write(QStringLiteral("fetchLessonListFromServer already busy in fetching data"));
        return;
    }
    // Set before the call, so that a second request made meanwhile returns early.
    publish(State {true, false, state_.items});
    useCases_.userLessonProgressDetails.call(lessonId_, this, [this](const APIResponse& response) {
        if (!response.isSuccess()) {
            publish(State {false, false, std::nullopt});
            return;
        }
        // An exception while the answer is read must still end in a state that is not loading, or
        // later fetches would be turned away as busy.
        try {
            const auto model = UserLessonProgressStatusListModel::fromJson(PagedListNotifier::dataOf(response.success()));
            // Either sign of emptiness counts: a total of 5 with no rows is shown as an empty
            // answer.
            if (model.totalCount < 1 || model.userProgressTrackings.isEmpty())
                publish(State {false, true, std::nullopt});
            else
                publish(State {false, true, model.userProgressTrackings});
        } catch (const std::exception& e) {
            Log::write(QStringLiteral("Exception occured in fetching status list from server ") + QString::fromUtf8(e.what()));
            publish(State {false, false, std::nullopt});
        }
    });
}

QString UserLessonProgressDetailsController::statusText(const QString& status)
{
    return status == QLatin1String("in_progress") ? QStringLiteral("In Progress") : QStringLiteral("Completed");
}

UserLessonProgressDetailsController::StatusColour UserLessonProgressDetailsController::getButtonTextColor(const QString& status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("in_progress"))
        return StatusColour::blue;
    if (lower == QLatin1String("completed"))
        return StatusColour::green;
    return StatusColour::grey;
}
