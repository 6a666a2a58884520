/*
 * Walks a learner through the tasks and sub-tasks of one sub-lesson, playing or speaking the
 * instructions, then saves the progress and moves on. Loading fills the task list and a map from
 * task id to sub-tasks, and two indexes mark the place in them. A step publishes a fresh view
 * state first and starts its audio second, because the audio methods read the task and sub-task
 * from that state. Pending waits sit in one continuation, which is dropped when the learner moves
 * on. The current sub-lesson is shared program state in Constants, advanced here when a sub-lesson
 * ends.
 */
#include "home/presentation/logic/game_type_walker/game_type_walker_controller.h"

#include "core/platform/audio_player.h"
#include "core/platform/log.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/error_text.h"
#include "core/util/route_names.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/lesson_screen/lesson_continuation.h"
#include "home/presentation/logic/sound/sound_desk.h"

#include <exception>
#include <stdexcept>

// useCases is kept by reference, so it must outlive this object. Both players come from sound_,
// which therefore has to stay declared before them in the class.
GameTypeWalkerController::GameTypeWalkerController(Kind kind, const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , kind_(kind)
    , useCases_(useCases)
    , sound_(new SoundDesk(ScreenPart::gameWalker, this))
    , continuation_(new LessonContinuation(this))
    , taskAudioPlayer_(sound_->createPlayer())
    , subTaskAudioPlayer_(sound_->createPlayer())
{
}

GameTypeWalkerController::~GameTypeWalkerController()
{
    // The desk is a child, deleted by the QObject destructor after this body, so it can still be
    // used here.
    sound_->releaseAll();
}

QString GameTypeWalkerController::titleOf(Kind kind)
{
    switch (kind) {
    case Kind::characterFalling: return QStringLiteral("CharacterFalling");
    case Kind::characterInput: return QStringLiteral("CharacterInput");
    case Kind::wordInput: return QStringLiteral("WordInput");
    case Kind::wordPuzzle: return QStringLiteral("WordPuzzle");
    }
    return {};
}

void GameTypeWalkerController::publish(WalkerViewState state)
{
    // The whole state is replaced: a field the caller does not name falls back to its default, so
    // publishing without a task clears the one shown before.
    viewState_ = std::move(state);
    emit viewStateChanged();
}

void GameTypeWalkerController::init()
{
    fetchTaskAndSubTaskData(Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId);
}

bool GameTypeWalkerController::fetchTaskAndSubTaskData(const QString& subLessonId)
{
    // The flag is set and cleared within one call, so this refuses a nested call, such as one from
    // a slot of viewStateChanged.
    if (viewState_.isLoading) {
        Log::write(QStringLiteral("fetchTaskAndSubTaskData :- Already busy in fetching task and subtask data"));
        return false;
    }
    publish({.isInitialised = true, .isLoading = true});
    try {
        const QList<TaskTableData> tasks = useCases_.fetchListOfTask.call(subLessonId);
        if (tasks.isEmpty())
            throw std::runtime_error("the sub-lesson has no task");
        taskList_ = tasks;
        subTaskMap_.clear();
        for (const TaskTableData& task : taskList_)
            subTaskMap_.insert(task.serverId, useCases_.fetchListOfSubTask.call(task.serverId));
        // Only the first task must have sub-tasks; later ones without are skipped in
        // onClickOfNext.
        const QList<SubTaskTableData>& first = subTaskMap_.value(taskList_.first().serverId);
        if (first.isEmpty())
            throw std::runtime_error("the first task has no sub-task");
        taskIndex_ = 0;
        subTaskIndex_ = 0;
        publish({.isInitialised = true, .isSuccess = true, .task = taskList_.first(), .subTask = first.first()});
    } catch (...) {
        // Neither loading nor successful: a new fetch is accepted again, and onClickOfNext does
        // nothing beyond stopping the players.
        publish({.isInitialised = true});
        Log::write(QStringLiteral("Exception accur in fetchTaskAndSubTaskData ") + describeError(std::current_exception()));
        return false;
    }
    playTaskAndSubTaskAudio();
    return true;
}

void GameTypeWalkerController::playTaskAndSubTaskAudio()
{
    continuation_->after(WaitPoint::instructionsDue, taskAudioDelayMs, [this] { playTaskAudio(); });
}

void GameTypeWalkerController::playTaskAudio()
{
    if (!viewState_.task)
        return;
    // A copy, because the steps below may run after publish has replaced the view state.
    const TaskTableData task = *viewState_.task;
    continuation_->afterInstruction(WaitPoint::taskInstruction,
        [this, task](const LessonContinuation::Step& ended) {
            // The word "null", in any letter case, marks a task without a recording, so its text
            // is spoken. Both voices are handed ended, which lets the sub-task's instruction
            // follow either.
            if (task.instructionAudio.toLower() == QLatin1String("null")) {
                playTextToSpeech(taskAudioPlayer_, task.instruction, ended);
                return;
            }
            sound_->playFile(taskAudioPlayer_, Constants::getTaskInstructionsFilePath(), task.instructionAudio, ended,
                [this, task, ended] {
                    Log::write(QStringLiteral("Exception accur in playTaskAudio in CharacterAcquaintanceController cannot play ")
                        + task.instructionAudio);
                    // One voice: the sub-task's instruction after the spoken one, not over it.
                    playTextToSpeech(taskAudioPlayer_, task.instruction, ended);
                });
        },
        [this] {
            sound_->stop(taskAudioPlayer_);
            playSubTaskAudio();
        });
}

void GameTypeWalkerController::playSubTaskAudio()
{
    if (!viewState_.subTask)
        return;
    const SubTaskTableData& subTask = *viewState_.subTask;
    if (subTask.instructionAudio.toLower() == QLatin1String("null")) {
        // Spoken sub-task text uses the task's player, which is why onClickOfNext has to stop both
        // players.
        playTextToSpeech(taskAudioPlayer_, subTask.instruction);
        return;
    }
    sound_->playFile(subTaskAudioPlayer_, Constants::getSubTaskInstructionsFilePath(), subTask.instructionAudio, {},
        [this, audio = subTask.instructionAudio, text = subTask.instruction] {
            Log::write(
                QStringLiteral("Exception accur in playSubTaskAudio in CharacterWithoutKanaMatraPracticeController cannot play ")
                + audio);
            playTextToSpeech(taskAudioPlayer_, text);
            sound_->stop(subTaskAudioPlayer_);
        });
}

void GameTypeWalkerController::playTextToSpeech(AudioPlayer* player, const QString& text, std::function<void()> onDone)
{
    SpeechRequest request;
    request.text = text;
    request.style = SpeechStyle::plain;
    request.player = player;
    request.rememberForRepeat = false;
    sound_->speak(std::move(request), std::move(onDone));
}

void GameTypeWalkerController::onClickOfNext()
{
    sound_->stop(taskAudioPlayer_);
    sound_->stop(subTaskAudioPlayer_);
    if (!viewState_.isSuccess || taskList_.isEmpty())
        return;
    // The learner has moved on: nothing the walker waited for follows.
    continuation_->drop();
    const QList<SubTaskTableData> subTasks = subTaskMap_.value(taskList_.value(taskIndex_).serverId);
    // With three sub-tasks the index goes 0, 1, 2; then 2 + 1 < 3 fails and the search for the
    // next task begins.
    if (subTaskIndex_ + 1 < subTasks.size()) {
        ++subTaskIndex_;
        publish({.isInitialised = true, .isSuccess = true, .subTask = subTasks.at(subTaskIndex_)});
        playSubTaskAudio();
        return;
    }
    // A further task without sub-tasks is passed over.
    for (int next = taskIndex_ + 1; next < taskList_.size(); ++next) {
        // If task 0 is done, task 1 has no sub-tasks and task 2 has some, taskIndex_ goes from 0
        // straight to 2.
        const QList<SubTaskTableData> nextSubTasks = subTaskMap_.value(taskList_.at(next).serverId);
        if (nextSubTasks.isEmpty())
            continue;
        // Nothing of the previous task goes on being heard.
        sound_->stopSpeech();
        taskIndex_ = next;
        subTaskIndex_ = 0;
        publish({.isInitialised = true, .isSuccess = true, .task = taskList_.at(next), .subTask = nextSubTasks.first()});
        playTaskAndSubTaskAudio();
        return;
    }
    finishSubLesson();
}

void GameTypeWalkerController::finishSubLesson()
{
    disposeAudioObject();
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    const auto save = [this, &row](bool lessonCompleted) {
        Log::write(QStringLiteral("Saving the progress of sub-lesson ") + row.serverId
            + (lessonCompleted ? QStringLiteral(", lesson completed") : QStringLiteral(", lesson not completed")));
        CommonFunctionUtil(useCases_).saveCurrentUserProgressOnServerAndDatabase(lessonCompleted, row.serverId, 0, 0, 0);
    };
    // With three sub-lessons, index 2 is the last, as 2 + 1 >= 3. An empty list counts as last
    // too.
    const bool last = Constants::currentSubLessonIndex + 1 >= Constants::subLessonList.size();
    // The word puzzle always writes a first row that is not complete.
    if (!last || kind_ == Kind::wordPuzzle)
        save(false);
    if (!last) {
        // Moved before the replace, so that the next screen finds the new index; row was copied
        // above and still names the finished sub-lesson.
        ++Constants::currentSubLessonIndex;
        Platform::current().navigator->replace(Routes::welcomeToSubLesson(false));
        return;
    }
    // Reached only after the last sub-lesson, so the word puzzle saves twice here, first false and
    // then true, and the other kinds once.
    save(true);
    Platform::current().navigator->pop(QVariant());
}

void GameTypeWalkerController::disposeAudioObject()
{
    // The waits go first, so none of them can start a sound on a released player.
    continuation_->drop();
    sound_->releaseAll();
}
