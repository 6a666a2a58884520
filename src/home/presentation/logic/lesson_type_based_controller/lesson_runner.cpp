#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include "core/platform/audio_player.h"
#include "core/platform/dialogs.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/platform/typed_log.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"
#include "home/presentation/logic/lesson_type_based_controller/right_wrong_picture.h"

#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString f1Code = QStringLiteral("4294969345");
const QString shiftF2Code = QStringLiteral("S4294969346");
const QString f3Code = QStringLiteral("4294969347");
const QString f4Code = QStringLiteral("4294969348");
const QString f6Code = QStringLiteral("4294969350");
const QString f10Code = QStringLiteral("4294969354");
const QString f11Code = QStringLiteral("4294969355");
const QString enterCode = QStringLiteral("4294967309");
const QString escapeCode = QStringLiteral("4294967323");
const QString controlLeftCode = QStringLiteral("8589934848");
const QString controlRightCode = QStringLiteral("8589934849");
const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");

constexpr int idleReplayDelayMs = 2000;
constexpr int positionGuidanceDelayMs = 4000;
constexpr int feedbackDialogDelayMs = 1000;
constexpr int keyboardAfterHumanHelpMs = 1000;
// How often a command the keys could not take yet looks again whether they are free.
constexpr int commandRetryMs = 100;

// A random entry, or nothing from an empty list.
std::optional<QString> pick(const QStringList& list)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.at(QRandomGenerator::global()->bounded(int(list.size())));
}

const KeyJudge& expectedKeyJudge()
{
    static const ExpectedKeyJudge judge;
    return judge;
}

AnswerFieldPolicy& noAnswerField()
{
    static AnswerFieldPolicy none;
    return none;
}

LessonPresentation& plainPresentation()
{
    static LessonPresentation plain;
    return plain;
}

LessonKeys& noKeysOfItsOwn()
{
    static LessonKeys none;
    return none;
}

} // namespace

Verdict ExpectedKeyJudge::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters&, const QString& courseLanguage) const
{
    Verdict verdict;
    if (subTask && subTask->expectedInput.trimmed() == anyHomeRowKey) {
        const QStringList& homeRow = courseLanguage == QLatin1String("de") ? KeyCodeMappingGerman().homeRowKeyCodeList
                                                                           : KeyCodeMapping().homeRowKeyCodeList;
        verdict.isRight = homeRow.contains(key.code);
        return verdict;
    }
    if (subTask)
        verdict.expectedKeyCode = KeyCode::forExpectedInput(subTask->expectedInput, courseLanguage);
    TypedLog::write(QStringLiteral("keycode of expected input is ") + verdict.expectedKeyCode.value_or(QStringLiteral("null"))
        + QStringLiteral(" and keycode of user input is ") + key.code);
    verdict.isRight = verdict.expectedKeyCode && KeyCode::matches(key.code, *verdict.expectedKeyCode);
    return verdict;
}

bool missesKeystrokeCount(const SubTaskTableData& subTask, int pressCount)
{
    if (subTask.expectedInput.isEmpty() || subTask.keystrokesCount.isEmpty())
        return false;
    bool isNumber = false;
    const int wanted = subTask.keystrokesCount.trimmed().toInt(&isNumber);
    if (!isNumber) {
        Log::write(QStringLiteral("Exception occured in checking keystroke count ") + QStringLiteral("not a number: ")
            + subTask.keystrokesCount);
        return false;
    }
    return wanted != pressCount;
}

LessonRunner::LessonRunner(
    LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, LessonPolicies policies, QObject* parent)
    : LessonScreenController(useCases, ScreenPart::lesson, parent)
    , counters_(counters)
    , traits_(std::move(traits))
    , judge_(policies.judge ? *policies.judge : expectedKeyJudge())
    , field_(policies.field ? *policies.field : noAnswerField())
    , presentation_(policies.presentation ? *policies.presentation : plainPresentation())
    , keys_(policies.keys ? *policies.keys : noKeysOfItsOwn())
    , rightWrongPicture_(new RightWrongPicture(this))
    , recognizer_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
    // The lesson type's policies are not built yet: the first (empty) state is not shown to them.
    viewState_ = {};
    setOwedRepeatDelayMs(traits_.helpReturnRepeatMs);
}

LessonRunner::~LessonRunner()
{
    disposeAudioObject();
}

void LessonRunner::publish(LessonViewState state)
{
    viewState_ = std::move(state);
    presentation_.onViewStatePublishing(viewState_);
    emit viewStateChanged();
}

void LessonRunner::subTaskShown()
{
    ++subTaskShownCount_;
    subTaskInstructionAsked_ = false;
    presentation_.onSubTaskShown();
    sound().preloadForSubTask(viewState_.subTask);
}

QString LessonRunner::courseLanguageLower() const
{
    return Constants::getCurrentCourseLanguage().value_or(QString()).toLower().trimmed();
}

std::optional<QString> LessonRunner::keyNameOf(const QString& keyCode) const
{
    const auto& names = courseLanguageLower() == QLatin1String("de") ? KeyCodeMappingGerman().keyCodeToKeyNameMap
                                                                     : KeyCodeMapping().keyCodeToKeyNameMap;
    const auto found = names.constFind(keyCode);
    if (found == names.constEnd() || !found.value())
        return std::nullopt;
    return *found.value();
}

bool LessonRunner::isAutoModePending() const
{
    return isAutoMode_ && counters_.taskIndex == 0 && counters_.subTaskIndex == 0;
}

bool LessonRunner::isTakingAnswers() const
{
    return initialised_ && viewState_.subTask && !isAutoModePending() && !advancing_ && !noticeOpen_
        && !sound().isReleased() && !InputFlags::isKeyboardBlocked() && !InputFlags::isEvaluationRunning();
}

// ---------------------------------------------------------------- loading and releasing

void LessonRunner::init()
{
    courseLanguage_ = Constants::getCurrentCourseLanguage();
    counters_.reinforcementRound = 0;
    counters_.wrongAttemptCount = 0;
    counters_.idleMessagesPlayed = 0;
    recognizer_.reset();
    SoundDesk& desk = sound();
    taskAudioPlayer_ = desk.createPlayer();
    subTaskAudioPlayer_ = desk.createPlayer();
    rightWrongAudioPlayer_ = desk.createPlayer();
    infoSuccessDuplicatePlayer_ = desk.createPlayer();
    characterPositionAudioPLayer_ = desk.createPlayer();
    reinforcementPlayer_ = desk.createPlayer();
    characterAudioPLayer_ = desk.createPlayer();
    desk.setIdleHandler([this] { playIdleScenarioAudio(); });
    isAutoMode_ = traits_.firstSubTaskRunsByItself;
    initialised_ = true;
    const int index = Constants::currentSubLessonIndex;
    if (index >= 0 && index < Constants::subLessonList.size())
        fetchTaskAndSubTaskData(Constants::subLessonList.at(index).serverId);
    else
        fetchTaskAndSubTaskData(QString());
}

bool LessonRunner::fetchTaskAndSubTaskData(const QString& subLessonId)
{
    if (viewState_.isLoading) {
        Log::write(QStringLiteral("fetchTaskAndSubTaskData :- Already busy in fetching task and subtask data"));
        return false;
    }
    LessonViewState fetching;
    fetching.isInitialised = true;
    fetching.isLoading = true;
    publish(fetching);
    try {
        const QList<TaskTableData> tasks = useCases().fetchListOfTask.call(subLessonId);
        if (!tasks.isEmpty()) {
            taskList_ = tasks;
            subTaskMap_.clear();
            for (const TaskTableData& task : tasks)
                subTaskMap_.insert(task.serverId, useCases().fetchListOfSubTask.call(task.serverId));
        }
        counters_.taskIndex = 0;
        counters_.subTaskIndex = 0;
        if (taskList_.isEmpty())
            throw std::runtime_error("the sub-lesson has no task");
        const QList<SubTaskTableData> first = subTaskMap_.value(taskList_.first().serverId);
        if (first.isEmpty())
            throw std::runtime_error("the first task has no sub-task");
        LessonViewState firstSubTask;
        firstSubTask.isInitialised = true;
        firstSubTask.isSuccess = true;
        firstSubTask.task = taskList_.first();
        firstSubTask.subTask = first.first();
        publish(firstSubTask);
        subTaskShown();
        playTaskAndSubTaskAudio();
        return true;
    } catch (const std::exception& error) {
        LessonViewState failed;
        failed.isInitialised = true;
        publish(failed);
        Log::write(QStringLiteral("Exception accur in fetchTaskAndSubTaskData ") + QString::fromUtf8(error.what()));
        return false;
    }
}

void LessonRunner::disposeAudioObject()
{
    cancelDelayedSteps();
    dropWaitingCommands();
    continuation().drop();
    recognizer_.cancelPendingStep();
    rightWrongPicture_->dismiss();
    inputFlags().release();
    sound().releaseAll();
    if (!traits_.disposeLog.isEmpty())
        Log::write(traits_.disposeLog);
}

// ---------------------------------------------------------------- instructions and speech

void LessonRunner::playTaskAndSubTaskAudio()
{
    if (traits_.instructionsDelayMs > 0) {
        continuation().after(WaitPoint::instructionsDue, traits_.instructionsDelayMs, [this] { playTaskAudio(); });
        return;
    }
    playTaskAudio();
}

void LessonRunner::playTaskAudio()
{
    restartIdleTimer();
    if (!viewState_.task)
        return;
    const TaskTableData task = *viewState_.task;
    continuation().afterInstruction(WaitPoint::taskInstruction,
        [this, task](const Step& ended) {
            playInstruction(taskAudioPlayer_, Constants::getTaskInstructionsFilePath(), task.instructionAudio,
                task.instruction, ended,
                {QStringLiteral("Exception accur in playTaskAudio in CharacterAcquaintanceController cannot play ")});
        },
        [this] {
            sound().stop(taskAudioPlayer_);
            playSubTaskAudio();
        });
}

void LessonRunner::playSubTaskAudio()
{
    restartIdleTimer();
    const auto ended = [this] {
        // The learner has heard where the lesson stands: nothing asked for again is owed.
        repeatHeard();
        setTimerForIdleScenario();
        subTaskInstructionEnded();
    };
    if (!viewState_.subTask) {
        Log::write(QStringLiteral("Sub task is null start timer of idle scenario here"));
        continuation().drop();
        ended();
        return;
    }
    const SubTaskTableData subTask = *viewState_.subTask;
    if (isNullAudioName(subTask.instructionAudio) && subTask.instruction.isEmpty()) {
        Log::write(QStringLiteral("Nothing in instruction text of sub task start timer here"));
        continuation().drop();
        ended();
        return;
    }
    continuation().afterInstruction(WaitPoint::subTaskInstruction,
        [this, subTask](const Step& instructionEnded) {
            subTaskInstructionAsked_ = true;
            const bool played = playInstruction(subTaskAudioPlayer_, Constants::getSubTaskInstructionsFilePath(),
                subTask.instructionAudio, subTask.instruction,
                [this, instructionEnded] {
                    sound().stop(subTaskAudioPlayer_);
                    Log::write(QStringLiteral("Sub task audio is completed start timer here"));
                    instructionEnded();
                },
                {QStringLiteral("Exception accur in playSubTaskAudio in CharacterWithoutKanaMatraPracticeController cannot play "),
                    QStringLiteral("Due to exception accur in playing subtask start timer here")});
            if (played)
                Log::write(playerStateName(subTaskAudioPlayer_->state()));
        },
        ended);
}

bool LessonRunner::playInstruction(AudioPlayer* player, const QString& folder, const QString& audio,
    const QString& text, const Step& ended, const QStringList& failureLog)
{
    // Speech always goes through the task player, so the text of either instruction is heard alike.
    if (isNullAudioName(audio)) {
        speakInstruction(ended, taskAudioPlayer_, text);
        return false;
    }
    if (SoundDesk::isReleased(player))
        return false;
    sound().rememberPlayback(player, folder, audio);
    return sound().playFile(player, folder, audio, ended, [this, player, folder, audio, text, ended, failureLog] {
        Log::write(failureLog.value(0) + folder + audio);
        for (qsizetype i = 1; i < failureLog.size(); ++i)
            Log::write(failureLog.at(i));
        speakInstruction(ended, taskAudioPlayer_, text);
        // A recording on a player of its own falls silent under the text spoken in its place.
        if (player != taskAudioPlayer_)
            sound().stop(player);
    });
}

void LessonRunner::subTaskInstructionEnded()
{
    if (!isAutoModePending())
        return;
    // Cleared first: a later end of the same instruction (a replay by F3) advances nothing.
    isAutoMode_ = false;
    inputFlags().blockKeyboard();
    Log::write(QStringLiteral("Keyboard not available because this task is in auto mode"));
    moveToNextTask_SubTask_SubLesson();
}

void LessonRunner::replayInstructions()
{
    if (viewState_.task)
        playTaskAndSubTaskAudio();
    else
        playSubTaskAudio();
}

void LessonRunner::playTextToSpeech(Step callback, AudioPlayer* player, const QString& text, bool carriesLesson,
    bool characterLocale, bool typed)
{
    SpeechRequest request;
    request.text = text;
    request.typed = typed;
    request.player = player;
    request.carriesLesson = carriesLesson;
    request.characterLocale = characterLocale;
    // A message, a key's sound or a read text is not the instruction the learner asks for again.
    request.rememberForRepeat = false;
    sound().speak(std::move(request), std::move(callback));
}

void LessonRunner::speakInstruction(Step ended, AudioPlayer* player, const QString& text)
{
    SpeechRequest request;
    request.text = text;
    request.player = player;
    sound().speak(std::move(request), std::move(ended));
}

void LessonRunner::setTimerForIdleScenario()
{
    if (!initialised_)
        return;
    sound().stopSpeech();
    sound().stop(sound().idlePlayer());
    sound().cancelIdleTimer();
    Log::write(QStringLiteral("Idle scenario timer is set once or again"));
    sound().armIdleTimer(Constants::idleScenarioInterval * 1000);
}

void LessonRunner::playIdleScenarioAudio()
{
    // Not over a judgement's dialog: the prompt waits for it to close. Over the human-help notice
    // the notice is said again.
    if (noticeOpen_) {
        sayHumanHelpNotice();
        waitForAKey();
        return;
    }
    if (InputFlags::isEvaluationRunning()) {
        waitForAKey();
        return;
    }
    if (counters_.idleMessagesPlayed == Constants::idleScenarioCount)
        return;
    ++counters_.idleMessagesPlayed;
    sound().playIdlePrompt(Constants::getRightWrongAudioMessagePath(), pick(Constants::listOfObjectiveAudio),
        pick(Constants::listOfObjectiveMsg),
        [this] {
            sound().cancelIdleTimer();
            continuation().after(WaitPoint::idleReplayDue, idleReplayDelayMs, [this] { replayInstructions(); });
        },
        QStringLiteral("Exception occur in play idle scenario msg in char acquaintance "));
}

void LessonRunner::waitForAKey()
{
    if (initialised_ && !sound().isIdleTimerActive())
        sound().armIdleTimer(Constants::idleScenarioInterval * 1000);
}

void LessonRunner::restartIdleTimer()
{
    sound().cancelIdleTimer();
    waitForAKey();
}

void LessonRunner::stopTimerAndAudioOfIdleScenario()
{
    sound().stop(sound().idlePlayer());
    sound().cancelIdleTimer();
}

void LessonRunner::repeatLastPlayedAudio()
{
    // The idle timer runs on: a repeat that newer speech cuts short must not leave the lesson
    // silent. The end of the repeat starts it again.
    waitForAKey();
    oweRepeat(std::nullopt);
}

void LessonRunner::playOwedRepeat(bool afterAKey)
{
    // The last instruction is what the learner heard last before they asked. Where a judged key
    // dropped the rest before the sub-task's came, since the learner asked or before, it is the
    // task's instruction or none: the instructions are heard from the start.
    const auto again = [this, afterAKey] {
        if (afterAKey || !subTaskInstructionAsked_)
            replayInstructions();
        else
            repeatLastInstruction();
    };
    LessonContinuation& next = continuation();
    // Back from a covering screen: the lesson goes on from the wait it was in.
    if (next.isSuspended()) {
        goOn(again);
        return;
    }
    // An instruction the lesson is waiting on is heard again, and its end still leads on.
    if (next.replayInstruction())
        return;
    // The instructions are due after a delay (the task's, the idle prompt's replay): they are what
    // is asked for, heard now and once, not a repeat beside them.
    const std::optional<WaitPoint> waiting = next.waitingFor();
    if ((waiting == WaitPoint::instructionsDue || waiting == WaitPoint::idleReplayDue) && next.endDelayNow())
        return;
    again();
}

void LessonRunner::repeatLastInstruction()
{
    // Its end stops the player it played on: an instruction that began on another one meanwhile
    // (the next task's, after its delay) plays on.
    AudioPlayer* repeated = sound().lastPlayer();
    sound().repeatLast([this, repeated] {
        sound().stop(repeated);
        repeatHeard();
        setTimerForIdleScenario();
    });
}

void LessonRunner::stopCurrentPlayingAudio()
{
    cancelDelayedSteps();
    dropWaitingCommands();
    recognizer_.cancelPendingStep();
    // Covered or left: what the lesson waited for waits for its return (leaving drops it).
    continuation().suspend();
    sound().suspend();
    keysDown_.clear();
    Log::write(QStringLiteral("Char acquaintance audio objects is stopped"));
}

// ---------------------------------------------------------------- keys

bool LessonRunner::onKeyPressedByUser(const KeyEvent& event)
{
    if (!initialised_)
        return true;
    keyActedOn_ = false;
    const bool pressSeen = keysDown_.take(event);
    if (event.isDown()) {
        presses_.insert(event.logicalKey, {++pressCount_, subTaskShownCount_});
        ignoreNextKeyUp_ = false;
        field_.onKeyDown(event);
    }
    // A release whose press went to another screen (or came before the keys were back) is no key
    // of this lesson: it would be judged against a sub-task the learner has not heard.
    if (event.isUp() && pressSeen && !ignoreNextKeyUp_)
        onKeyReleased(event);
    if (event.isUp())
        presses_.remove(event.logicalKey);
    return keyActedOn_ || !field_.passesOn(event);
}

void LessonRunner::onKeyReleased(const KeyEvent& event)
{
    // 0. Keys rolled: the last key's evaluation step, still pending, runs before this key acts, so
    //    the keys are judged in the order they went. Every decision below is taken on the input
    //    flags as they stood then: stopping the speech may close a dialog and clear them, and that
    //    must not let a shortcut through.
    //    A key pressed before the last one is judged before it: the last one waits its turn.
    const QString code = keyCodeOf(event);
    // A key held since the keys came back is taken as pressed now.
    const Press press = presses_.value(event.logicalKey, {++pressCount_, subTaskShownCount_});
    if (isJudgedRelease(code) || judge_.alsoJudges(code, viewState_.subTask))
        judgedReleaseInHand_ = press.order;
    recognizer_.releaseComing(code);
    judgedReleaseInHand_.reset();
    releaseFlags_ = {InputFlags::isKeyboardBlocked(), InputFlags::isEvaluationRunning()};

    // 1. Every release starts the idle prompts over and stops the speech. Speech that carries the
    //    lesson on completes, and the key that stopped it is not judged against what follows.
    counters_.idleMessagesPlayed = 0;
    const bool stopsSpeech = !(isAutoModePending() || releaseFlags_.evaluationRunning);
    const bool releasedWhileCarrying = stopsSpeech && sound().isCarryingLesson();
    if (!stopsSpeech) {
        // The introduction runs on, and so does a judgement's sound or notice: the key changes
        // nothing of it (what it cut would be owed, and nothing would say it again); only the
        // idle timer starts again.
        restartIdleTimer();
    } else {
        setTimerForIdleScenario();
    }

    // 2. A key released while the keyboard is blocked: the answer field goes back as it was.
    bool takenBack = false;
    if (releaseFlags_.keyboardBlocked) {
        takenBack = field_.onReleasedWhileBlocked();
        Log::write(QStringLiteral("Keyboard is Blocked !!"));
    }

    // 3. A release the answer field takes for itself [field].
    if (field_.swallowsRelease(event)) {
        keyWhileRepeatOwed(false);
        ignoreNextKeyUp_ = true;
        keyActedOn_ = true;
        return;
    }

    // 4. The key's code [traits.keyCode]; the answer field acts on its own keys [field].
    //    The lesson type sees every code [keys].
    pressedKeyCode_ = code;
    // A key while the instructions asked for again are owed: an answer takes the learner on from
    // here; whatever the key cuts of them comes back once it has had its effect.
    keyWhileRepeatOwed(!judgesNothing(event, code));
    keys_.onReleased(code);
    if (field_.onKeyCode(code)) {
        keyActedOn_ = true;
        return;
    }

    // The human-help notice says where the learner is again: F6, or a key that closes nothing
    // once it has been said. A command (F1, F3, F10, Shift+F2, a key of a double press such as F4
    // twice) is kept besides, for when the notice has closed, as under any block.
    if (noticeOpen_ && code != escapeCode && code != enterCode && (code == f6Code || !sound().isSounding())) {
        sayHumanHelpNotice();
        recognizer_.setEvaluationArmed(false);
        if (code != f1Code && code != f3Code && code != f10Code && code != shiftF2Code
            && !KeyCodeMapping().doublePressKeyCodeList.contains(code))
            return;
    }

    // 5. F1: the help keys [traits.shortcutKeys]; once the keys are free when they are not.
    const bool allShortcuts = traits_.shortcutKeys == ShortcutKeys::all;
    if (allShortcuts && code == f1Code) {
        keyActedOn_ = true;
        if (opensHelpKeys(code))
            migrateToShowHelpKeys();
        else
            carryOutWhenFree({code});
        return;
    }

    // 6. A free keyboard silences the last instruction and the idle prompt.
    if (!releaseFlags_.keyboardBlocked && !isAutoModePending()) {
        sound().stop(sound().lastPlayer());
        sound().stop(sound().idlePlayer());
    }

    // 7. The keys acted on at once: the field's own [field], then the shortcuts [traits.shortcutKeys].
    //    A shortcut the keys cannot take now (a judgement, a dialog, an automatic step) is carried
    //    out as soon as they are free: it is never thrown away.
    const bool blocked = releaseFlags_.keyboardBlocked;
    if (field_.actsAtOnce(code)) {
        recognizer_.setEvaluationArmed(false);
    } else if (code == shiftF2Code && traits_.shiftF2Skips) {
        recognizer_.setEvaluationArmed(false);
        if (releaseFlags_.evaluationRunning)
            carryOutWhenFree({code});
        else
            carryOut({code});
    } else if (allShortcuts && (code == f6Code || code == f3Code || code == f10Code)) {
        recognizer_.setEvaluationArmed(false);
        if (blocked)
            carryOutWhenFree({code});
        else
            carryOut({code});
        if (code == f10Code) {
            keyActedOn_ = true;
            return;
        }
    }

    // 8. This release's evaluation step runs after its delay [traits.evaluationDelayMs,
    //    traits.judgedReleases, judge.alsoJudges]; a newer release cancels it, so one key is judged
    //    at most once and never as another, and only against the sub-task it was released on.
    //    A key whose turn has not come (a judgement under way, keys pressed before it waiting) is
    //    kept and judged after them, against the sub-task it was pressed on, unless the field took
    //    back what it did.
    //    An Enter released while the keyboard is blocked is not judged and not kept for later: the
    //    field it would answer went back as it was.
    const JudgedKey key {code};
    const bool judgedAnyway = judge_.alsoJudges(code, viewState_.subTask);
    const bool refused = releaseFlags_.keyboardBlocked
        && judge_.judgedReleases(traits_.judgedReleases) == JudgedReleases::enterOnly;
    const quint64 subTask = subTaskShownCount_;
    const std::optional<QString> doublePress = recognizer_.keyReleased(code,
        traits_.evaluationDelayMs.value_or(DoublePressRecognizer::evaluationDelayMsFor(code)),
        [this, key, releasedWhileCarrying, judgedAnyway, refused, subTask, press, takenBack] {
            if (refused)
                return;
            if ((judgedAnyway || isJudgedRelease(key.code)) && !takenBack && press.subTask == subTaskShownCount_
                && waitsItsTurn(press.order)) {
                carryOutWhenFree({key.code, false, true, press.order, press.subTask});
                return;
            }
            if (subTask == subTaskShownCount_)
                evaluationStep(key, releasedWhileCarrying, judgedAnyway);
        });

    // 9. A double press: the lesson type's own [keys], an answer of two presses
    //    [traits.doublePressAnswerKey, traits.everyDoublePressIsAnswer], or a shortcut, which waits
    //    for a judgement's dialog to close.
    if (doublePress && !releaseFlags_.evaluationRunning)
        doublePressed(*doublePress);
    else if (doublePress && traits_.shortcutKeys == ShortcutKeys::all && traits_.doublePressAnswerKey != *doublePress
        && !traits_.everyDoublePressIsAnswer && KeyCodeMapping().doublePressKeyCodeList.contains(*doublePress))
        carryOutWhenFree({*doublePress, true});

    // 10. The last step of a release handled to its end [field].
    field_.onReleaseHandled();
}

void LessonRunner::doublePressed(const QString& code)
{
    if (keys_.takesDoublePress(code))
        return;
    if (traits_.everyDoublePressIsAnswer || (!traits_.doublePressAnswerKey.isEmpty() && code == traits_.doublePressAnswerKey)) {
        // Never judged beside an advance: the keyboard is blocked from a judgement to the next
        // sub-task, and the automatic first sub-task is still to come while auto mode is pending.
        if (!releaseFlags_.keyboardBlocked && !InputFlags::isKeyboardBlocked() && !isAutoModePending())
            startEvaluation({code, 2});
        return;
    }
    if (traits_.shortcutKeys != ShortcutKeys::all)
        return;
    if (code == f11Code) {
        recognizer_.setEvaluationArmed(false);
        if (releaseFlags_.keyboardBlocked) {
            carryOutWhenFree({code, true});
            return;
        }
    }
    shortcutFor(code).onShortCutKeyPressedByUser();
}

void LessonRunner::carryOut(const Command& command)
{
    if (command.doublePress) {
        releaseFlags_ = {};
        doublePressed(command.code);
    } else if (command.code == f1Code) {
        migrateToShowHelpKeys();
    } else if (command.code == shiftF2Code) {
        shortcutFor(command.code).skipCurrentSublesson(this, [this](const QObject*) { moveToNextLessonOnCompletionOfCurrentLesson(); });
    } else if (command.code == f6Code) {
        repeatLastPlayedAudio();
    } else if (command.code == f3Code) {
        replayInstructions();
    } else if (command.code == f10Code) {
        shortcutFor(command.code).onShortCutKeyPressedByUser();
    }
}

void LessonRunner::carryOutWhenFree(const Command& command)
{
    if (command.judged) {
        Log::write(QStringLiteral("Judged once its turn comes: ") + command.code);
        // Before the first key waiting that went down after it.
        const auto later = std::find_if(commandsWaiting_.begin(), commandsWaiting_.end(),
            [&](const Command& c) { return c.judged && c.pressOrder > command.pressOrder; });
        commandsWaiting_.insert(later, command);
    } else {
        Log::write(QStringLiteral("Carried out once the keys are free: ") + command.code);
        // Leaving (F4 twice) is the learner's last word: a list or the help keys asked for before it
        // would cover the lesson first and take the leaving with its keys.
        if (command.doublePress && command.code == f4Code)
            std::erase_if(commandsWaiting_, [](const Command& c) { return !c.judged; });
        if (std::none_of(commandsWaiting_.begin(), commandsWaiting_.end(), [&](const Command& c) {
                return !c.judged && c.code == command.code && c.doublePress == command.doublePress;
            }))
            commandsWaiting_.push_back(command);
    }
    if (!commandTimer_)
        commandTimer_ = Platform::current().scheduler->createTimer([this] { commandsDue(); }, true);
    if (!commandTimer_->isActive())
        commandTimer_->start(commandRetryMs);
}

void LessonRunner::commandsDue()
{
    if (sound().isReleased() || continuation().isSuspended()) {
        dropWaitingCommands();
        return;
    }
    if (commandsWaiting_.empty()) {
        commandTimer_->stop();
        return;
    }
    // While another window has the keyboard nothing is carried out: the lesson goes quiet once
    // free, and what waits goes with it.
    if (!keysFree() || isWindowAway())
        return;
    // A key released before, whose evaluation step is still to run, may have gone down first; or
    // it is the first of a double press (F4 twice), which a list or the help keys opened now would
    // split.
    if (recognizer_.hasPendingStep())
        return;
    commandTimer_->stop();
    std::vector<Command> due = std::exchange(commandsWaiting_, {});
    for (auto command = due.begin(); command != due.end(); ++command) {
        if (command->judged)
            judgeKeptKey(*command);
        else
            carryOut(*command);
        // A command that leaves or covers the lesson takes the keys with it.
        if (sound().isReleased() || continuation().isSuspended())
            break;
        // A judgement holds the rest until it has ended.
        if (!keysFree()) {
            commandsWaiting_.insert(commandsWaiting_.begin(), command + 1, due.end());
            if (noticeOpen_)
                dropKeptKeys();
            if (!commandsWaiting_.empty())
                commandTimer_->start(commandRetryMs);
            break;
        }
    }
}

bool LessonRunner::keysFree() const
{
    return !InputFlags::isKeyboardBlocked() && !InputFlags::isEvaluationRunning() && !advancing_ && !noticeOpen_;
}

bool LessonRunner::waitsItsTurn(quint64 pressOrder) const
{
    if (sound().isReleased() || isAutoModePending() || advancing_ || noticeOpen_)
        return false;
    if (InputFlags::isEvaluationRunning())
        return true;
    if (judgedReleaseInHand_ && *judgedReleaseInHand_ < pressOrder)
        return true;
    return std::any_of(commandsWaiting_.begin(), commandsWaiting_.end(), [](const Command& c) { return c.judged; });
}

void LessonRunner::judgeKeptKey(const Command& key)
{
    // A key pressed on a sub-task answered meanwhile answers nothing that is left.
    if (key.subTask != subTaskShownCount_ || isAutoModePending() || advancing_) {
        Log::write(QStringLiteral("Not judged, its sub-task is over: ") + key.code);
        return;
    }
    pressedKeyCode_ = key.code;
    judgedKey_ = {key.code};
    Log::write(QStringLiteral("work executed"));
    startEvaluation(judgedKey_);
}

void LessonRunner::dropKeptKeys()
{
    // The human-help notice answers the keys around it: none waits to be judged after it.
    std::erase_if(commandsWaiting_, [](const Command& c) { return c.judged; });
}

void LessonRunner::dropWaitingCommands()
{
    commandsWaiting_.clear();
    if (commandTimer_)
        commandTimer_->stop();
}

QString LessonRunner::keyCodeOf(const KeyEvent& event)
{
    const KeyboardHub& keyboard = *Platform::current().keyboard;
    const QString id = QString::number(event.logicalKey);
    QString code = id;
    const bool control = traits_.keyCode.controlPrefix && (keyboard.isControlPressed() || event.control);
    const bool shift = keyboard.isShiftPressed() || event.shift;
    if (control || shift)
        ignoreNextKeyUp_ = ignoreNextKeyUp_ || traits_.keyCode.prefixSwallowsNextRelease;
    if (control && (!shift || traits_.keyCode.controlWinsOverShift))
        code = u'C' + id;
    else if (shift)
        code = u'S' + id;
    if (courseLanguage_ && KeyCode::isGermanCourse(*courseLanguage_) && KeyCode::hasOneCharacterLabel(event))
        code = KeyCode::fromPhysicalKey(event);
    return code;
}

bool LessonRunner::opensHelpKeys(const QString& code) const
{
    return code == f1Code && !releaseFlags_.keyboardBlocked && !releaseFlags_.evaluationRunning;
}

bool LessonRunner::judgesNothing(const KeyEvent& event, const QString& code) const
{
    return LogicalKeys::isModifier(event.logicalKey) && !isJudgedRelease(code)
        && !judge_.alsoJudges(code, viewState_.subTask);
}

bool LessonRunner::isJudgedRelease(const QString& code) const
{
    const JudgedReleases releases = judge_.judgedReleases(traits_.judgedReleases);
    if (releases == JudgedReleases::allKeys)
        return true;
    if (releases == JudgedReleases::enterOnly)
        return code == enterCode;
    return code != shiftF2Code && code != controlLeftCode && code != controlRightCode && code != f6Code && code != f3Code;
}

void LessonRunner::evaluationStep(const JudgedKey& key, bool releasedWhileCarrying, bool judgedAnyway)
{
    // A lesson that has let its sound go (skipped, left) judges nothing more.
    if (releasedWhileCarrying || sound().isReleased() || !recognizer_.isEvaluationArmed()
        || InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning())
        return;
    if (!(judgedAnyway || isJudgedRelease(key.code)) || isAutoModePending() || advancing_)
        return;
    judgedKey_ = key;
    Log::write(QStringLiteral("work executed"));
    startEvaluation(key);
}

void LessonRunner::startEvaluation(const JudgedKey& key)
{
    inputFlags().startEvaluation();
    judgedKey_ = key;
    evaluateUserInput();
}

void LessonRunner::migrateToShowHelpKeys()
{
    visitHelpKeys(
        [this] {
            recognizer_.reset();
            setTimerForIdleScenario();
        },
        traits_.helpReturnKeyboardMs, traits_.helpReturnRepeatMs);
}

void LessonRunner::keysHeldSinceTheReturn(const QList<quint64>& keys)
{
    for (const quint64 key : keys)
        keysDown_.adopt(key);
}

void LessonRunner::onResumeAfterGettingFocusAgain()
{
    attachKeyboard();
    setTimerForIdleScenario();
    oweRepeat(std::nullopt);
}

// ---------------------------------------------------------------- judging and feedback

void LessonRunner::evaluateUserInput()
{
    for (AudioPlayer* player : {taskAudioPlayer_, subTaskAudioPlayer_, sound().lastPlayer()})
        sound().stop(player);
    sound().stopSpeech();
    // The answer is taken: what is still to be heard of its typing would only cover the judgement.
    sound().stopTyped();
    inputFlags().blockKeyboard();
    // A judged key: nothing the lesson waited for before it (the rest of the instructions, the
    // guidance, a replay) follows it, and what follows the judging ends in waiting for a key.
    continuation().drop();
    waitForAKey();
    const Verdict verdict = judge_.judge(judgedKey_, viewState_.subTask, counters_, courseLanguageLower());
    presentation_.onJudged(judgedKey_, verdict);
    if (!verdict.judged) {
        InputFlags::unblockKeyboard();
        InputFlags::endEvaluation();
        return;
    }
    if (traits_.answerFeedback == AnswerFeedback::none) {
        answer(verdict);
        return;
    }
    if (verdict.isRight)
        rightKey();
    else
        wrongKey(verdict);
}

void LessonRunner::countMarks(bool isRight)
{
    switch (traits_.marks) {
    case Marks::practice:
        if (isRight) {
            ++Constants::practiceTotalMarks;
            ++Constants::practiceMarksObtained;
        }
        break;
    case Marks::test:
        ++Constants::testTotalMarks;
        if (isRight)
            ++Constants::testMarksObtained;
        break;
    case Marks::none:
        break;
    }
}

void LessonRunner::answer(const Verdict& verdict)
{
    // Judged once, right or wrong, and straight on: no dialog, no second try.
    advancing_ = true;
    if (traits_.unblockAfterJudging)
        InputFlags::unblockKeyboard();
    countMarks(verdict.isRight);
    Log::write(QStringLiteral("Idle scenario timer get cancelled"));
    sound().cancelIdleTimer();
    onAnswerTaken(verdict);
    if (verdict.isRight)
        field_.afterRightAnswer();
    else
        field_.afterWrongAnswer();
    moveToNextTask_SubTask_SubLesson();
    InputFlags::endEvaluation();
}

void LessonRunner::rightKey()
{
    field_.onRight();
    countMarks(true);
    Log::write(QStringLiteral("Idle scenario timer get cancelled"));
    sound().cancelIdleTimer();
    counters_.wrongAttemptCount = 0;
    const auto showRightDialog = [this] {
        callRightWrongDialogWithAudio(true, [this] {
            field_.afterRightAnswer();
            moveToNextTask_SubTask_SubLesson();
        });
    };
    if (const int wait = field_.rightDialogWaitMs(); wait > 0) {
        startStep(DelayedStep::feedback, wait, showRightDialog);
        return;
    }
    if (traits_.rightDialogDelayMs) {
        if (traits_.rightAnswerSound == RightAnswerSound::keySoundBesideDelay
            && !traits_.silentRightKeys.contains(pressedKeyCode()))
            playCharacterSoundPressedByUser(pressedKeyCode(), {});
        continuation().after(WaitPoint::feedbackDue, *traits_.rightDialogDelayMs, showRightDialog);
        return;
    }
    if (traits_.rightAnswerSound == RightAnswerSound::none) {
        showRightDialog();
        return;
    }
    playCharacterSoundPressedByUser(pressedKeyCode(), showRightDialog);
}

void LessonRunner::wrongKey(const Verdict& verdict)
{
    field_.onWrong();
    if (!verdict.countsAsAttempt) {
        callRightWrongDialogWithAudio(false, [this] { field_.afterWrongAnswer(); });
        return;
    }
    ++counters_.wrongAttemptCount;
    if (counters_.wrongAttemptCount >= Constants::humanHelpCount) {
        showHumanHelpNotice();
        return;
    }
    callRightWrongDialogWithAudio(false, [this, expected = verdict.expectedKeyCode] {
        field_.afterWrongAnswer();
        if (traits_.positionGuidance && counters_.wrongAttemptCount == Constants::positionGuidanceCount && expected)
            continuation().after(WaitPoint::positionGuidanceDue, positionGuidanceDelayMs,
                [this, code = *expected] { playCharPositionAudio(code); });
    });
}

void LessonRunner::showHumanHelpNotice()
{
    sound().stop(taskAudioPlayer_);
    sound().stop(subTaskAudioPlayer_);
    noticeOpen_ = true;
    dropKeptKeys();
    Platform::current().dialogs->showHumanHelpNotice(this, [this](bool closed) {
        noticeOpen_ = false;
        if (sound().lastSpokenText() == Dialogs::humanHelpNoticeText)
            sound().stopSpeech();
        field_.afterWrongAnswer();
        if (!closed)
            return;
        InputFlags::endEvaluation();
        // The keys come back a second later, also when another screen covers the lesson meanwhile,
        // and the learner hears the task they are on again.
        continuation().after(WaitPoint::keyboardAfterNotice, keyboardAfterHumanHelpMs, [this] {
            InputFlags::unblockKeyboard();
            oweRepeat(std::nullopt);
        });
    });
    sayHumanHelpNotice();
}

void LessonRunner::sayHumanHelpNotice()
{
    // A dialog: a screen reader reads it, else the lesson says it.
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    SpeechRequest request;
    request.text = Dialogs::humanHelpNoticeText;
    request.style = SpeechStyle::plain;
    request.language = QStringLiteral("en-US");
    request.rememberForRepeat = false;
    sound().speak(std::move(request), [this] { restartIdleTimer(); });
}

void LessonRunner::callRightWrongDialogWithAudio(bool isRightAnswer, Step onClosed)
{
    sound().stop(taskAudioPlayer_);
    sound().stop(subTaskAudioPlayer_);
    continuation().after(WaitPoint::feedbackDue, feedbackDialogDelayMs, [this, isRightAnswer, onClosed = std::move(onClosed)] {
        if (SoundDesk::isReleased(rightWrongAudioPlayer_)) {
            Log::write(QStringLiteral("Exception accur in playing right wrong audio"));
            InputFlags::endEvaluation();
            if (!isRightAnswer)
                InputFlags::unblockKeyboard();
            return;
        }
        inputFlags().startEvaluation();
        const Step closed = continuation().await(isRightAnswer ? WaitPoint::rightDialog : WaitPoint::wrongDialog, onClosed);
        // The picture is up before the sound starts, so a sound that ends at once still closes it.
        rightWrongPicture_->open(isRightAnswer ? FeedbackPicture::right : FeedbackPicture::wrong, *rightWrongAudioPlayer_,
            [isRightAnswer, closed] {
                if (!isRightAnswer)
                    InputFlags::unblockKeyboard();
                InputFlags::endEvaluation();
                closed();
            });
        playRightWrongAudio(isRightAnswer);
    });
}

void LessonRunner::playRightWrongAudio(bool isRightAnswer)
{
    const std::optional<QString> message = pick(isRightAnswer ? Constants::listOfAppreciationMsg : Constants::listOfWarningMsg);
    const std::optional<QString> audioName
        = pick(isRightAnswer ? Constants::listOfAppreciationAudio : Constants::listOfWarningAudio);
    AudioPlayer* player = rightWrongAudioPlayer_;
    if (audioName && isNullAudioName(*audioName)) {
        playTextToSpeech({}, player, message.value_or(QString()), !traits_.spokenFeedbackClosesAtOnce);
        if (traits_.spokenFeedbackClosesAtOnce && !SoundDesk::isReleased(player))
            player->markCompleted();
        return;
    }
    const auto speakInstead = [this, player, message, audioName] {
        Log::write(QStringLiteral("Exception accur in playRightWrongAudio in KeyAcquaintanceController ")
            + QStringLiteral("cannot play ") + audioName.value_or(QStringLiteral("null")));
        const bool closesAtOnce = traits_.feedbackFailure == FeedbackFailure::closesAtOnce;
        if (message)
            playTextToSpeech({}, player, *message, !closesAtOnce);
        if (closesAtOnce && !SoundDesk::isReleased(player))
            player->markCompleted();
    };
    if (!audioName) {
        speakInstead();
        return;
    }
    // Its end closes the dialog.
    sound().playFile(player, Constants::getRightWrongAudioMessagePath(), *audioName, {}, speakInstead, true);
}

std::optional<LessonRunner::KeySound> LessonRunner::keySoundOf(const QString& keyCode) const
{
    const std::optional<QString> keyName = keyNameOf(keyCode);
    if (!keyName) {
        Log::write(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller"));
        return std::nullopt;
    }
    KeySound sound {*keyName, {}};
    for (const auto& row : Constants::otherMasterCharactersTableData) {
        if (row.englishCharacter == *keyName || row.symbol == *keyName) {
            if (!row.translatedCharacter.isEmpty())
                sound.spoken = row.translatedCharacter;
            sound.recording = row.translatedAudio;
            break;
        }
    }
    return sound;
}

void LessonRunner::sayTypedCharacter(const QString& keyCode, std::function<bool()> stillWanted)
{
    const std::optional<KeySound> key = keySoundOf(keyCode);
    if (!key)
        return;
    SoundDesk::TypedCharacter typed;
    typed.player = characterAudioPLayer_;
    typed.folder = Constants::getCharacterAudioFilePath();
    typed.recording = key->recording;
    typed.recordingFailureLog = traits_.keySoundFailureLog;
    typed.spoken.text = key->spoken;
    typed.spoken.typed = true;
    typed.spoken.player = characterAudioPLayer_;
    typed.spoken.characterLocale = traits_.keySoundInCharacterLocale;
    typed.spoken.rememberForRepeat = false;
    typed.stillWanted = std::move(stillWanted);
    sound().sayTyped(std::move(typed));
}

void LessonRunner::playCharacterSoundPressedByUser(const QString& keyCode, Step followUp)
{
    sound().stop(characterAudioPLayer_);
    const std::optional<KeySound> key = keySoundOf(keyCode);
    const auto then = [followUp] {
        if (followUp)
            followUp();
    };
    if (!key) {
        then();
        return;
    }
    const QString spoken = key->spoken;
    const QString recording = key->recording;
    const auto speak = [this, spoken, followUp] {
        // The sound of a typed character carries nothing on; a right key's sound carries the lesson.
        if (!followUp) {
            playTextToSpeech({}, characterAudioPLayer_, spoken, false, traits_.keySoundInCharacterLocale, true);
            return;
        }
        continuation().afterSound(WaitPoint::keySound,
            [this, spoken](const Step& ended) {
                playTextToSpeech(ended, characterAudioPLayer_, spoken, true, traits_.keySoundInCharacterLocale, true);
            },
            followUp);
    };
    if (recording.isEmpty() || isNullAudioName(recording)) {
        speak();
        return;
    }
    // The lesson goes on once the recording has started; a recording that turns out not to play
    // is spoken then without holding up the lesson a second time.
    const auto started = std::make_shared<bool>(false);
    *started = sound().playFile(characterAudioPLayer_, Constants::getCharacterAudioFilePath(), recording, {},
        [this, spoken, started, speak] {
            Log::write(traits_.keySoundFailureLog);
            if (!*started)
                speak();
            else
                playTextToSpeech({}, characterAudioPLayer_, spoken, false, traits_.keySoundInCharacterLocale, true);
        });
    if (*started)
        then();
}

void LessonRunner::playCharPositionAudio(const QString& expectedKeyCode)
{
    AudioPlayer* player = characterPositionAudioPLayer_;
    sound().stop(player);
    const std::optional<QString> keyName = keyNameOf(expectedKeyCode);
    if (!keyName) {
        Log::write(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller"));
        return;
    }
    QString recording;
    QString description;
    for (const auto& row : Constants::otherMasterCharactersTableData) {
        if (row.englishCharacter == *keyName || row.symbol == *keyName) {
            recording = row.positionAudio;
            description = row.position.isEmpty() ? row.translatedCharacter : row.position;
            break;
        }
    }
    const QString spoken = description.isEmpty() ? *keyName : description;
    // The idle prompt comes one interval after the guidance, spoken or played, cut short or not.
    restartIdleTimer();
    if (recording.isEmpty() || isNullAudioName(recording)) {
        playTextToSpeech({}, player, spoken);
        return;
    }
    if (SoundDesk::isReleased(player))
        return;
    sound().playFile(player, Constants::getCharacterPositionFilePath(), recording, [this] {
        sound().stop(characterPositionAudioPLayer_);
        setTimerForIdleScenario();
    }, [this, player, spoken] {
        Log::write(QStringLiteral("Exception occur in playing character position audio in char practice controller"));
        playTextToSpeech({}, player, spoken);
    });
}

// ---------------------------------------------------------------- advancing

const QList<SubTaskTableData>& LessonRunner::currentSubTasks() const
{
    static const QList<SubTaskTableData> none;
    if (counters_.taskIndex < 0 || counters_.taskIndex >= taskList_.size())
        return none;
    const auto found = subTaskMap_.constFind(taskList_.at(counters_.taskIndex).serverId);
    return found == subTaskMap_.constEnd() ? none : found.value();
}

void LessonRunner::playSubTaskSuccess(Step followUp, const QString& failureLog)
{
    const SubTaskTableData subTask = viewState_.subTask.value_or(SubTaskTableData {});
    if (!subTask.infoSuccess.isEmpty()) {
        LessonViewState success = viewState_;
        success.showSubTaskInfoSuccess = true;
        publish(success);
    }
    sound().stop(infoSuccessDuplicatePlayer_);
    sound().cancelIdleTimer();
    continuation().afterSound(WaitPoint::successMessage,
        [this, subTask, failureLog](const Step& ended) {
            sound().playFile(infoSuccessDuplicatePlayer_, Constants::getInfoSuccessAudioFilePath(), subTask.infoSuccessAudio,
                ended,
                [this, ended, failureLog, text = subTask.infoSuccess] {
                    Log::write(failureLog);
                    playTextToSpeech(ended, nullptr, text, true);
                },
                true);
        },
        std::move(followUp));
}

void LessonRunner::moveToNextTask_SubTask_SubLesson()
{
    const QList<SubTaskTableData>& subTasks = currentSubTasks();
    const bool lastTask = counters_.taskIndex >= taskList_.size() - 1;
    const bool reinforcementApplies = traits_.reinforcementRounds && counters_.taskIndex < taskList_.size()
        && taskList_.at(counters_.taskIndex).reinforcementApplicable && !Constants::initialText.isEmpty()
        && !Constants::finalText.isEmpty();
    const bool roundDue = reinforcementApplies && counters_.reinforcementRound < Constants::reinforcementCount;
    const Advance advance = counters_.subTaskIndex + 1 < subTasks.size() ? Advance::nextSubTask
        : (!lastTask || roundDue)                                        ? Advance::nextTask
                                                                         : Advance::end;
    presentation_.onAdvancing(advance);
    cancelDelayedSteps();
    continuation().drop();
    sound().stop(taskAudioPlayer_);
    sound().stop(subTaskAudioPlayer_);
    sound().stop(rightWrongAudioPlayer_);
    if (traits_.idleTimerAtAdvance)
        setTimerForIdleScenario();
    if (advance == Advance::nextSubTask) {
        playSubTaskSuccess([this] { nextSubTaskStep(); }, QStringLiteral("Exception occur in playing info success "));
        return;
    }
    if (advance == Advance::nextTask) {
        playSubTaskSuccess([this] { taskStep(); }, QStringLiteral("Exception occur in playing info success"));
        return;
    }
    if (traits_.subLessonSuccessMessage) {
        AudioPlayer* idlePlayer = sound().idlePlayer();
        if (!SoundDesk::isReleased(idlePlayer)) {
            idlePlayer->stop();
            idlePlayer->release();
        }
        playSubTaskSuccess([this] { playSublessonInstructionAndMoveToNextScreen(); },
            QStringLiteral("Exception accur in playing info success"));
        return;
    }
    playSubTaskSuccess([this] { leaveSubLesson(); }, QStringLiteral("Exception accur in playing info success"));
}

void LessonRunner::nextSubTaskStep()
{
    ++counters_.subTaskIndex;
    advancing_ = false;
    InputFlags::unblockKeyboard();
    const QList<SubTaskTableData>& subTasks = currentSubTasks();
    LessonViewState next;
    next.isInitialised = true;
    next.isSuccess = true;
    if (counters_.subTaskIndex < subTasks.size())
        next.subTask = subTasks.at(counters_.subTaskIndex);
    publish(next);
    subTaskShown();
    playSubTaskAudio();
}

void LessonRunner::taskStep()
{
    const TaskTableData task = taskList_.value(counters_.taskIndex);
    const bool reinforcementApplies = traits_.reinforcementRounds && task.reinforcementApplicable
        && !Constants::initialText.isEmpty() && !Constants::finalText.isEmpty();
    bool reinforcementRound = false;
    if (!reinforcementApplies) {
        Log::write(QStringLiteral("Either reinforcement is not applicable or data in null"));
        ++counters_.taskIndex;
    } else if (counters_.reinforcementRound < Constants::reinforcementCount) {
        ++counters_.reinforcementRound;
        reinforcementRound = true;
    } else {
        counters_.reinforcementRound = 0;
        ++counters_.taskIndex;
    }
    counters_.subTaskIndex = 0;
    advancing_ = false;
    InputFlags::unblockKeyboard();

    if (reinforcementRound) {
        const bool finalRound = counters_.reinforcementRound == Constants::reinforcementCount;
        const QStringList& texts = finalRound ? Constants::finalText : Constants::initialText;
        const QStringList& audios = finalRound ? Constants::finalAudio : Constants::initialAudio;
        const int index = texts.isEmpty() ? 0 : QRandomGenerator::global()->bounded(int(texts.size()));
        const QString text = texts.value(index);
        // An index outside the audio list means no recording: the text is spoken.
        const QString audioName = audios.value(index);
        LessonViewState round;
        round.isInitialised = true;
        round.isSuccess = true;
        const QList<SubTaskTableData>& subTasks = currentSubTasks();
        if (!subTasks.isEmpty())
            round.subTask = subTasks.first();
        if (traits_.roundKeepsTaskOfSilentSubTask && (!round.subTask || round.subTask->instruction.isEmpty()))
            round.task = task;
        round.showReinforcementText = true;
        round.reinforcementText = text;
        publish(round);
        subTaskShown();
        playReinforcementAudio(audioName, text);
        return;
    }
    // A later task without sub-tasks cannot be asked: skip it.
    while (counters_.taskIndex < taskList_.size() && currentSubTasks().isEmpty()) {
        Log::write(QStringLiteral("Task ") + taskList_.at(counters_.taskIndex).serverId
            + QStringLiteral(" has no sub-task and is skipped"));
        ++counters_.taskIndex;
    }
    if (counters_.taskIndex >= taskList_.size()) {
        inputFlags().blockKeyboard();
        playSublessonInstructionAndMoveToNextScreen();
        return;
    }
    Log::write(QString::number(taskList_.size()));
    Log::write(QString::number(counters_.taskIndex));
    LessonViewState next;
    next.isInitialised = true;
    next.isSuccess = true;
    next.task = taskList_.at(counters_.taskIndex);
    next.subTask = currentSubTasks().first();
    publish(next);
    subTaskShown();
    playTaskAndSubTaskAudio();
}

void LessonRunner::playReinforcementAudio(const QString& audioName, const QString& text)
{
    const QString folder = Constants::getReinforcementAudioPath();
    AudioPlayer* player = reinforcementPlayer_;
    // The keys are free while it plays: a key cuts it and the round's first sub-task is answered
    // without its instruction; F6 plays it again.
    const auto recorded = std::make_shared<bool>(false);
    continuation().afterInstruction(WaitPoint::reinforcementMessage,
        [this, folder, player, audioName, text, recorded](const Step& ended) {
            const auto speakInstead = [this, text, recorded, ended] {
                *recorded = false;
                Log::write(QStringLiteral("Exception accur in playing reinforcement audio"));
                speakInstruction(ended, nullptr, text);
            };
            if (SoundDesk::isReleased(player)) {
                speakInstead();
                return;
            }
            sound().rememberPlayback(player, folder, audioName);
            *recorded = true;
            sound().playFile(player, folder, audioName, ended, speakInstead);
        },
        [this, recorded] {
            if (SoundDesk::isReleased(reinforcementPlayer_))
                return;
            sound().stop(reinforcementPlayer_);
            if (*recorded && traits_.roundKeepsTaskOfSilentSubTask && viewState_.subTask
                && viewState_.subTask->instruction.isEmpty())
                playTaskAudio();
            else
                playSubTaskAudio();
        });
}

void LessonRunner::playSublessonInstructionAndMoveToNextScreen()
{
    if (!traits_.subLessonSuccessMessage) {
        leaveSubLesson();
        return;
    }
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    sound().stop(infoSuccessDuplicatePlayer_);
    LessonViewState end = viewState_;
    end.isInitialised = true;
    end.isSuccess = true;
    end.showSubTaskInfoSuccess = true;
    end.showSubLessonInfoSuccess = true;
    end.subLessonInfoSuccessText = row.infoSuccess;
    publish(end);
    sound().cancelIdleTimer();
    continuation().afterSound(WaitPoint::subLessonSuccess,
        [this, row](const Step& ended) {
            sound().playFile(infoSuccessDuplicatePlayer_, Constants::getPathForInfoSuccessAudioOfSublesson(),
                row.infoSuccessAudio, ended,
                [this, ended, text = row.infoSuccess] {
                    Log::write(QStringLiteral("Exception accur in playing info success"));
                    playTextToSpeech(ended, nullptr, text, true);
                },
                true);
        },
        [this] { leaveSubLesson(); });
}

void LessonRunner::leaveSubLesson()
{
    InputFlags::unblockKeyboard();
    disposeAudioObject();
    detachKeyboard();
    saveProgressAndMoveOn();
}

void LessonRunner::saveProgressAndMoveOn()
{
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    if (Constants::currentSubLessonIndex + 1 < Constants::subLessonList.size()) {
        CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(false, row.serverId, 0, 0, 0, false, this, [] {
            ++Constants::currentSubLessonIndex;
            // The lesson screen (and this runner with it) goes here.
            Platform::current().navigator->replace(Routes::welcomeToSubLesson(false));
        });
        return;
    }
    CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(traits_.lastSubLessonCompletesLesson,
        row.serverId, 0, 0, 0, false, this, [this] { moveToNextLessonOnCompletionOfCurrentLesson(); });
}

void LessonRunner::moveToNextLessonOnCompletionOfCurrentLesson()
{
    Constants::moveToNextLesson(useCases());
}
