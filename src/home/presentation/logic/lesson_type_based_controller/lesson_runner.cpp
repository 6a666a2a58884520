#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/downloading_dialog.h"
#include "core/util/guarded_callback.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"
#include "core/util/right_wrong_image_dialog.h"
#include "core/util/route_generator.h"
#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

namespace {

const QString f1Code = QStringLiteral("4294969345");
const QString shiftF2Code = QStringLiteral("S4294969346");
const QString f3Code = QStringLiteral("4294969347");
const QString f6Code = QStringLiteral("4294969350");
const QString f10Code = QStringLiteral("4294969354");
const QString f11Code = QStringLiteral("4294969355");
const QString controlLeftCode = QStringLiteral("8589934848");
const QString controlRightCode = QStringLiteral("8589934849");
const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");
const QString welcomeScreenName = QStringLiteral("WelcomeToSubLEssonScreen");

Scheduler& scheduler()
{
    return *Platform::current().scheduler;
}

// A random entry, or nothing from an empty list.
std::optional<QString> pick(const QStringList& list)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.at(QRandomGenerator::global()->bounded(int(list.size())));
}

} // namespace

// One utterance of playTextToSpeech: its completion runs at most once.
struct LessonRunner::Utterance {
    qint64 generation = 0;
    bool carriesLesson = false;
    bool done = false;
    Step complete;
};

LessonRunner::LessonRunner(LessonCounters& counters, FetchListOfSubTaskUsecase fetchListOfSubTaskUsecase,
    FetchListOfTaskUsecase fetchListOfTaskUsecase, LessonRunnerTraits traits, QObject* parent)
    : QObject(parent)
    , counters_(counters)
    , fetchListOfSubTaskUsecase_(std::move(fetchListOfSubTaskUsecase))
    , fetchListOfTaskUsecase_(std::move(fetchListOfTaskUsecase))
    , traits_(traits)
    , recognizer_(scheduler(), DoublePressRecognizer::lessonWindowMs)
{
    publish({});
}

LessonRunner::~LessonRunner()
{
    // No utterance may complete, and no follow-up run, once the runner is going.
    ++ttsGeneration_;
    currentUtterance_.reset();
    followUps_.clear();
    disposeAudioObject();
}

std::unique_ptr<AudioPlayer> LessonRunner::makePlayer()
{
    std::unique_ptr<AudioPlayer> player = Platform::current().audio->create();
    AudioPlayer* raw = player.get();
    connect(raw, &AudioPlayer::stateChanged, this, [this, raw](PlayerState state) { onPlayerState(raw, state); });
    return player;
}

void LessonRunner::onPlayerState(AudioPlayer* player, PlayerState state)
{
    if (state == PlayerState::Stopped || state == PlayerState::Disposed) {
        followUps_.erase(player);
        return;
    }
    if (state != PlayerState::Completed)
        return;
    if (player == taskAudioPlayer_.get() && counters_.isTaskAudioPending) {
        counters_.isTaskAudioPending = false;
        stopPlayer(player);
        playSubTaskAudio();
        return;
    }
    auto found = followUps_.find(player);
    if (found == followUps_.end())
        return;
    Step followUp = std::move(found->second);
    followUps_.erase(found);
    if (followUp)
        followUp();
}

bool LessonRunner::isReleased(const AudioPlayer* player)
{
    return !player || player->state() == PlayerState::Disposed;
}

void LessonRunner::stopPlayer(AudioPlayer* player)
{
    if (isReleased(player))
        return;
    followUps_.erase(player);
    player->stop();
}

bool LessonRunner::playFile(AudioPlayer* player, const QString& folder, const QString& audioName, Step followUp)
{
    if (isReleased(player))
        return false;
    const std::optional<QString> path = contentFilePath(folder, audioName);
    if (!path)
        return false;
    const std::optional<QByteArray> bytes = CommonFunctionUtil::shared().getFileFromPath(*path);
    if (!bytes)
        return false;
    stopPlayer(player);
    player->playBytes(*bytes, *path);
    if (followUp)
        followUps_[player] = std::move(followUp);
    return true;
}

void LessonRunner::publish(LessonViewState state)
{
    viewState_ = std::move(state);
    onViewStatePublishing(viewState_);
    emit viewStateChanged();
}

void LessonRunner::cancelIdleTimer()
{
    if (idleScenarioTimer_)
        idleScenarioTimer_->stop();
}

QString LessonRunner::courseLanguageLower() const
{
    return CommonFunctionUtil::shared().getCurrentCourseLanguage().value_or(QString()).toLower().trimmed();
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

// ---------------------------------------------------------------- loading and releasing

void LessonRunner::init()
{
    courseLanguage_ = CommonFunctionUtil::shared().getCurrentCourseLanguage();
    globalTts_ = Platform::current().speech->create();
    counters_.reinforcementRound = 0;
    counters_.wrongAttemptCount = 0;
    idleScenarioPlayer_ = makePlayer();
    counters_.idleMessagesPlayed = 0;
    recognizer_.reset();
    taskAudioPlayer_ = makePlayer();
    subTaskAudioPlayer_ = makePlayer();
    rightWrongAudioPlayer_ = makePlayer();
    infoSuccessDuplicatePlayer_ = makePlayer();
    characterPositionAudioPLayer_ = makePlayer();
    reinforcementPlayer_ = makePlayer();
    spareTts_ = Platform::current().speech->create();
    characterAudioPLayer_ = makePlayer();
    ownLastPlayedAudioPlayer_ = makePlayer();
    lastPlayedAudioPlayer_ = ownLastPlayedAudioPlayer_.get();
    lastPlayedTtsPlayer_ = globalTts_.get();
    ownRepeatTaskAudioPlayer_ = makePlayer();
    repeatTaskAudioPlayer_ = ownRepeatTaskAudioPlayer_.get();
    repeatTaskTtsPlayer_ = Platform::current().speech->create();
    idleScenarioTimer_ = scheduler().createTimer([this] { playIdleScenarioAudio(); });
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
        const QList<TaskTableData> tasks = fetchListOfTaskUsecase_.call(subLessonId);
        if (!tasks.isEmpty()) {
            taskList_ = tasks;
            subTaskMap_.clear();
            for (const TaskTableData& task : tasks)
                subTaskMap_.insert(task.serverId, fetchListOfSubTaskUsecase_.call(task.serverId));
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
        onSubTaskShown();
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
    const auto release = [this](AudioPlayer* player) {
        if (isReleased(player))
            return;
        followUps_.erase(player);
        player->stop();
        player->release();
    };
    for (AudioPlayer* player : {taskAudioPlayer_.get(), subTaskAudioPlayer_.get(), characterPositionAudioPLayer_.get(),
             rightWrongAudioPlayer_.get()})
        release(player);
    cancelIdleTimer();
    for (AudioPlayer* player : {idleScenarioPlayer_.get(), reinforcementPlayer_.get(), characterAudioPLayer_.get(),
             infoSuccessDuplicatePlayer_.get(), lastPlayedAudioPlayer_, repeatTaskAudioPlayer_})
        release(player);
    for (SpeechEngine* engine : {repeatTaskTtsPlayer_.get(), lastPlayedTtsPlayer_, spareTts_.get(), globalTts_.get(),
             idlePromptTts_.get()})
        stopEngine(engine);
    onAudioDisposed();
}

// ---------------------------------------------------------------- instructions and speech

void LessonRunner::playTaskAndSubTaskAudio()
{
    scheduler().singleShot(300, this, [this] { playTaskAudio(); });
    counters_.isTaskAudioPending = true;
}

void LessonRunner::playTaskAudio()
{
    cancelIdleTimer();
    const QString folder = Constants::getTaskInstructionsFilePath();
    if (!viewState_.task)
        return;
    const TaskTableData task = *viewState_.task;
    if (isNullAudioName(task.instructionAudio)) {
        playTextToSpeech({}, taskAudioPlayer_.get(), task.instruction);
        return;
    }
    if (isReleased(taskAudioPlayer_.get()))
        return;
    lastPlayedAudioPlayer_ = taskAudioPlayer_.get();
    repeatTaskAudioPlayer_ = taskAudioPlayer_.get();
    lastPlayedAudioPath_ = folder + task.instructionAudio;
    if (!playFile(taskAudioPlayer_.get(), folder, task.instructionAudio)) {
        Log::write(QStringLiteral("Exception accur in playTaskAudio in CharacterAcquaintanceController ")
            + QStringLiteral("cannot play ") + lastPlayedAudioPath_);
        playTextToSpeech({}, taskAudioPlayer_.get(), task.instruction);
    }
}

void LessonRunner::playSubTaskAudio()
{
    cancelIdleTimer();
    const QString folder = Constants::getSubTaskInstructionsFilePath();
    if (!viewState_.subTask) {
        Log::write(QStringLiteral("Sub task is null start timer of idle scenario here"));
        setTimerForIdleScenario();
        onSubTaskInstructionEnded();
        return;
    }
    const SubTaskTableData subTask = *viewState_.subTask;
    if (isNullAudioName(subTask.instructionAudio)) {
        if (!subTask.instruction.isEmpty()) {
            playTextToSpeech([this] {
                setTimerForIdleScenario();
                onSubTaskInstructionEnded();
            }, taskAudioPlayer_.get(), subTask.instruction);
        } else {
            Log::write(QStringLiteral("Nothing in instruction text of sub task start timer here"));
            setTimerForIdleScenario();
            onSubTaskInstructionEnded();
        }
        return;
    }
    if (isReleased(subTaskAudioPlayer_.get()))
        return;
    lastPlayedAudioPlayer_ = subTaskAudioPlayer_.get();
    lastPlayedAudioPath_ = folder + subTask.instructionAudio;
    const bool played = playFile(subTaskAudioPlayer_.get(), folder, subTask.instructionAudio, [this] {
        stopPlayer(subTaskAudioPlayer_.get());
        Log::write(QStringLiteral("Sub task audio is completed start timer here"));
        setTimerForIdleScenario();
        onSubTaskInstructionEnded();
    });
    if (played) {
        Log::write(playerStateName(subTaskAudioPlayer_->state()));
        return;
    }
    Log::write(QStringLiteral("Exception accur in playSubTaskAudio in CharacterWithoutKanaMatraPracticeController ")
        + QStringLiteral("cannot play ") + lastPlayedAudioPath_);
    Log::write(QStringLiteral("Due to exception accur in playing subtask start timer here"));
    setTimerForIdleScenario();
    playTextToSpeech([this] { onSubTaskInstructionEnded(); }, taskAudioPlayer_.get(), subTask.instruction);
    stopPlayer(subTaskAudioPlayer_.get());
}

void LessonRunner::replayInstructions()
{
    if (viewState_.task)
        playTaskAndSubTaskAudio();
    else
        playSubTaskAudio();
}

void LessonRunner::stopEngine(SpeechEngine* engine)
{
    if (engine)
        engine->stop();
}

void LessonRunner::playTextToSpeech(Step callback, AudioPlayer* player, const QString& text, bool carriesLesson)
{
    const qint64 generation = ++ttsGeneration_;
    auto utterance = std::make_shared<Utterance>();
    utterance->generation = generation;
    utterance->carriesLesson = carriesLesson;
    QPointer<AudioPlayer> guardedPlayer(player);
    std::weak_ptr<Utterance> weak = utterance;
    utterance->complete = [weak, guardedPlayer, callback = std::move(callback)] {
        auto self = weak.lock();
        if (!self || self->done)
            return;
        self->done = true;
        if (guardedPlayer && !isReleased(guardedPlayer))
            guardedPlayer->markCompleted();
        if (callback)
            callback();
    };
    currentUtterance_ = utterance;

    std::unique_ptr<SpeechEngine> engine = Platform::current().speech->create();
    stopEngine(globalTts_.get());
    if (globalTts_)
        retiredEngines_.push_back(std::move(globalTts_));
    globalTts_ = std::move(engine);
    SpeechEngine* raw = globalTts_.get();

    scheduler().singleShot(50, this, [this, utterance, raw, text, generation] {
        if (ttsGeneration_ != generation)
            return;
        raw->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(isCharacterSoundTts_));
        isCharacterSoundTts_ = false;
        const qsizetype length = text.size();
        raw->setSpeechRate(length >= 4 ? 0.5 : 0.3);
        if (length == 1)
            raw->setPitch(1.0);
        lastPlayedTtsText_ = text;
        lastPlayedTtsPlayer_ = raw;
        connect(raw, &SpeechEngine::completed, this, [this, utterance, generation, length] {
            if (ttsGeneration_ != generation)
                return;
            if (length == 1)
                scheduler().singleShot(100, this, [utterance] { utterance->complete(); });
            else
                utterance->complete();
        });
        if (text.isEmpty()) {
            utterance->complete();
            return;
        }
        Log::write(text);
        const QString language = courseLanguageLower();
        QString spoken = text;
        if (language == QLatin1String("en_mr") || language == QLatin1String("en_hi") || language == QLatin1String("en")
            || language == QLatin1String("en_kn"))
            spoken = KeyCodeMapping().punctuationToEnglishNameMap.value(text, text);
        else if (language == QLatin1String("de"))
            spoken = KeyCodeMapping().punctuationToGermanNameMap.value(text, text);
        raw->speak(spoken);
    });
}

// A key stops the speech; an utterance that carries the lesson on still completes.
void LessonRunner::stopSpeechFinishingCarried()
{
    std::shared_ptr<Utterance> carried;
    if (currentUtterance_ && currentUtterance_->carriesLesson && !currentUtterance_->done
        && currentUtterance_->generation == ttsGeneration_)
        carried = currentUtterance_;
    stopEngine(spareTts_.get());
    stopEngine(globalTts_.get());
    if (carried) {
        // The utterance may still be settling: it must neither speak nor complete twice.
        ++ttsGeneration_;
        carried->complete();
    }
}

void LessonRunner::setTimerForIdleScenario()
{
    if (!initialised_)
        return;
    stopEngine(spareTts_.get());
    stopEngine(globalTts_.get());
    stopPlayer(idleScenarioPlayer_.get());
    cancelIdleTimer();
    Log::write(QStringLiteral("Idle scenario timer is set once or again"));
    idleScenarioTimer_->start(Constants::idleScenarioInterval * 1000);
}

void LessonRunner::playIdleScenarioAudio()
{
    if (counters_.idleMessagesPlayed == Constants::idleScenarioCount)
        return;
    ++counters_.idleMessagesPlayed;
    const std::optional<QString> message = pick(Constants::listOfObjectiveMsg);
    const std::optional<QString> audioName = pick(Constants::listOfObjectiveAudio);
    const auto replayLater = [this] {
        cancelIdleTimer();
        scheduler().singleShot(2000, this, [this] { replayInstructions(); });
    };
    if (audioName && playFile(idleScenarioPlayer_.get(), Constants::getRightWrongAudioMessagePath(), *audioName, [this, replayLater] {
            stopPlayer(idleScenarioPlayer_.get());
            replayLater();
        }))
        return;
    Log::write(QStringLiteral("Exception occur in play idle scenario msg in char acquaintance ")
        + QStringLiteral("cannot play ") + audioName.value_or(QStringLiteral("null")));
    stopPlayer(idleScenarioPlayer_.get());
    if (idlePromptTts_)
        retiredEngines_.push_back(std::move(idlePromptTts_));
    idlePromptTts_ = Platform::current().speech->create();
    idlePromptTts_->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(false));
    connect(idlePromptTts_.get(), &SpeechEngine::completed, this, replayLater);
    if (message)
        idlePromptTts_->speak(*message);
}

void LessonRunner::stopTimerAndAudioOfIdleScenario()
{
    stopPlayer(idleScenarioPlayer_.get());
    cancelIdleTimer();
}

void LessonRunner::repeatLastPlayedAudio()
{
    cancelIdleTimer();
    stopPlayer(lastPlayedAudioPlayer_);
    const QFileInfo file(lastPlayedAudioPath_);
    if (!lastPlayedAudioPath_.isEmpty()
        && playFile(lastPlayedAudioPlayer_, file.path() + u'/', file.fileName(), [this] {
               stopPlayer(lastPlayedAudioPlayer_);
               setTimerForIdleScenario();
           }))
        return;
    Log::write(QStringLiteral("Exception accur in playing last audio in char acquaintance"));
    playTextToSpeech({}, lastPlayedAudioPlayer_, lastPlayedTtsText_);
}

void LessonRunner::stopCurrentPlayingAudio()
{
    for (AudioPlayer* player : {taskAudioPlayer_.get(), subTaskAudioPlayer_.get(), rightWrongAudioPlayer_.get(),
             idleScenarioPlayer_.get(), infoSuccessDuplicatePlayer_.get(), reinforcementPlayer_.get(),
             characterPositionAudioPLayer_.get(), lastPlayedAudioPlayer_, characterAudioPLayer_.get(),
             repeatTaskAudioPlayer_})
        stopPlayer(player);
    for (SpeechEngine* engine : {repeatTaskTtsPlayer_.get(), spareTts_.get(), lastPlayedTtsPlayer_, globalTts_.get()})
        stopEngine(engine);
    Log::write(QStringLiteral("Char acquaintance audio objects is stopped"));
}

// ---------------------------------------------------------------- keys

ShortcutKeyImplementation LessonRunner::shortcutFor(const QString& keyCode)
{
    ShortcutKeyImplementation shortcut;
    shortcut.shortcutKeyCode = keyCode;
    shortcut.context = this;
    shortcut.disposeAudioObject = [this] { disposeAudioObject(); };
    shortcut.stopKeyboardListener = [this] {
        if (stopKeyboardListener)
            stopKeyboardListener();
    };
    shortcut.stopCurrentPlayingAudio = [this] { stopCurrentPlayingAudio(); };
    shortcut.afterNextPagePopped = [this] { onResumeAfterGettingFocusAgain(); };
    shortcut.stopTimerAndAudioOfIdleScenario = [this] { stopTimerAndAudioOfIdleScenario(); };
    shortcut.spellStepPending = true;
    return shortcut;
}

void LessonRunner::onKeyPressedByUser(const KeyEvent& event)
{
    if (!initialised_)
        return;
    if (event.isDown())
        ignoreNextKeyUp_ = false;
    if (!event.isUp() || ignoreNextKeyUp_)
        return;
    counters_.idleMessagesPlayed = 0;
    // A key stopping speech that carries the lesson on: the lesson goes on, and this key is not
    // judged against what follows.
    const bool releasedWhileCarrying = currentUtterance_ && currentUtterance_->carriesLesson
        && !currentUtterance_->done && currentUtterance_->generation == ttsGeneration_;
    if (isAutoModePending()) {
        // The introduction runs on: only the idle timer starts again.
        cancelIdleTimer();
        idleScenarioTimer_->start(Constants::idleScenarioInterval * 1000);
    } else {
        stopSpeechFinishingCarried();
        setTimerForIdleScenario();
    }
    if (Constants::isKeyboardBlocked)
        onKeyReleasedWhileBlocked();
    if (Constants::isKeyboardBlocked)
        Log::write(QStringLiteral("Keyboard is Blocked !!"));

    QString code = QString::number(event.logicalKey);
    if (controlGivesKeyCodePrefix() && (Platform::current().keyboard->isControlPressed() || event.control)) {
        ignoreNextKeyUp_ = true;
        code = u'C' + code;
    }
    if (Platform::current().keyboard->isShiftPressed() || event.shift) {
        ignoreNextKeyUp_ = true;
        code = u'S' + QString::number(event.logicalKey);
    }
    if (courseLanguage_ && KeyCode::isGermanCourse(*courseLanguage_) && KeyCode::hasOneCharacterLabel(event))
        code = CommonFunctionUtil::shared().getLanguageSpecificKeyCode(event);
    pressedKeyCode_ = code;
    onKeyCodeBuilt(code);

    if (code == f1Code && !Constants::isKeyboardBlocked && !Constants::isEvaluationRunning) {
        migrateToShowHelpKeys();
        return;
    }
    ShortcutKeyImplementation shortcut = shortcutFor(code);
    if (!Constants::isKeyboardBlocked && !isAutoModePending()) {
        if (!isReleased(lastPlayedAudioPlayer_)) {
            stopPlayer(lastPlayedAudioPlayer_);
            stopEngine(lastPlayedTtsPlayer_);
        }
        stopPlayer(idleScenarioPlayer_.get());
    }
    if (code == shiftF2Code && !Constants::isEvaluationRunning) {
        recognizer_.setEvaluationArmed(false);
        shortcut.skipCurrentSublesson(this, [this](const QObject*) { moveToNextLessonOnCompletionOfCurrentLesson(); });
    } else if (code == f6Code && !Constants::isKeyboardBlocked) {
        recognizer_.setEvaluationArmed(false);
        repeatLastPlayedAudio();
    } else if (code == f3Code && !Constants::isKeyboardBlocked) {
        recognizer_.setEvaluationArmed(false);
        replayInstructions();
    } else if (code == f10Code && !Constants::isKeyboardBlocked) {
        recognizer_.setEvaluationArmed(false);
        shortcut.onShortCutKeyPressedByUser();
        return;
    }

    const std::optional<QString> doublePress = recognizer_.keyReleased(code,
        DoublePressRecognizer::evaluationDelayMsFor(code),
        guarded<>(this, std::function<void()>([this, releasedWhileCarrying] { evaluationStep(releasedWhileCarrying); })));
    if (!doublePress || Constants::isEvaluationRunning)
        return;
    if (handleDoublePress(*doublePress))
        return;
    if (*doublePress == f11Code) {
        if (Constants::isKeyboardBlocked)
            return;
        recognizer_.setEvaluationArmed(false);
    }
    shortcutFor(*doublePress).onShortCutKeyPressedByUser();
}

void LessonRunner::evaluationStep(bool releasedWhileCarrying)
{
    if (releasedWhileCarrying || !recognizer_.isEvaluationArmed() || Constants::isKeyboardBlocked
        || Constants::isEvaluationRunning)
        return;
    const QString code = pressedKeyCode_.value_or(QString());
    if (code == shiftF2Code || code == controlLeftCode || code == controlRightCode || code == f6Code || code == f3Code)
        return;
    if (isAutoModePending())
        return;
    Log::write(QStringLiteral("work executed"));
    Constants::isEvaluationRunning = true;
    evaluateUserInput();
}

void LessonRunner::migrateToShowHelpKeys()
{
    stopCurrentPlayingAudio();
    if (stopKeyboardListener)
        stopKeyboardListener();
    cancelIdleTimer();
    KeyStrokesScreen::open(guarded<>(this, std::function<void()>([this] {
        recognizer_.reset();
        setTimerForIdleScenario();
        scheduler().singleShot(traits_.helpReturnHandlerDelayMs, this, [this] {
            if (startKeyboardListener)
                startKeyboardListener();
        });
        scheduler().singleShot(traits_.helpReturnRepeatDelayMs, this, [this] { repeatLastPlayedAudio(); });
    })),
        this);
}

void LessonRunner::onResumeAfterGettingFocusAgain()
{
    if (!startKeyboardListener)
        Log::write(QStringLiteral("instance startKeyboardListener function is null"));
    else
        startKeyboardListener();
    repeatLastPlayedAudio();
    setTimerForIdleScenario();
}

// ---------------------------------------------------------------- judging and feedback

void LessonRunner::evaluateUserInput()
{
    for (AudioPlayer* player :
        {taskAudioPlayer_.get(), subTaskAudioPlayer_.get(), lastPlayedAudioPlayer_, repeatTaskAudioPlayer_})
        stopPlayer(player);
    for (SpeechEngine* engine : {lastPlayedTtsPlayer_, repeatTaskTtsPlayer_.get(), spareTts_.get(), globalTts_.get()})
        stopEngine(engine);
    Constants::isKeyboardBlocked = true;
    if (evaluateOwnWay())
        return;

    const QString expectedInput = viewState_.subTask ? viewState_.subTask->expectedInput : QString();
    const QString language = courseLanguageLower();
    const QString pressed = pressedKeyCode_.value_or(QString());
    std::optional<QString> expectedKeyCode;
    bool isRight = false;
    if (viewState_.subTask && expectedInput.trimmed() == anyHomeRowKey) {
        const QStringList homeRow = language == QLatin1String("de") ? KeyCodeMappingGerman().homeRowKeyCodeList
                                                                    : KeyCodeMapping().homeRowKeyCodeList;
        isRight = homeRow.contains(pressed);
    } else {
        if (viewState_.subTask)
            expectedKeyCode = KeyCode::forExpectedInput(expectedInput, language);
        Log::write(QStringLiteral("keycode of expected input is ") + expectedKeyCode.value_or(QStringLiteral("null"))
            + QStringLiteral(" and keycode of user input is ") + pressed);
        isRight = expectedKeyCode && KeyCode::matches(pressed, *expectedKeyCode);
    }
    if (isRight)
        rightKey();
    else
        wrongKey(expectedKeyCode);
}

void LessonRunner::rightKey()
{
    onRightKey();
    ++Constants::practiceTotalMarks;
    ++Constants::practiceMarksObtained;
    Log::write(QStringLiteral("Idle scenario timer get cancelled"));
    cancelIdleTimer();
    counters_.wrongAttemptCount = 0;
    if (const std::optional<int> delayMs = rightDialogDelayMs()) {
        scheduler().singleShot(*delayMs, this, [this] {
            callRightWrongDialogWithAudio(true, [this] { moveToNextTask_SubTask_SubLesson(); });
        });
        return;
    }
    playCharacterSoundPressedByUser(pressedKeyCode_.value_or(QString()), [this] {
        callRightWrongDialogWithAudio(true, [this] { moveToNextTask_SubTask_SubLesson(); });
    });
}

void LessonRunner::wrongKey(const std::optional<QString>& expectedKeyCode)
{
    onWrongKey();
    ++counters_.wrongAttemptCount;
    if (counters_.wrongAttemptCount < Constants::humanHelpCount) {
        callRightWrongDialogWithAudio(false, [this, expectedKeyCode] {
            if (counters_.wrongAttemptCount == Constants::positionGuidanceCount && expectedKeyCode)
                scheduler().singleShot(4000, this, [this, code = *expectedKeyCode] { onPositionGuidanceDue(code); });
        });
        return;
    }
    stopPlayer(taskAudioPlayer_.get());
    stopPlayer(subTaskAudioPlayer_.get());
    DownloadingDialog::showHumanHelpNotice(*Platform::current().navigator, this, [this](bool closed) {
        if (closed)
            scheduler().singleShot(1000, this, [] { Constants::isKeyboardBlocked = false; });
    });
}

void LessonRunner::onPositionGuidanceDue(const QString&)
{
}

void LessonRunner::callRightWrongDialogWithAudio(bool isRightAnswer, Step onClosed)
{
    stopPlayer(taskAudioPlayer_.get());
    stopPlayer(subTaskAudioPlayer_.get());
    scheduler().singleShot(1000, this, [this, isRightAnswer, onClosed = std::move(onClosed)] {
        if (isReleased(rightWrongAudioPlayer_.get())) {
            Log::write(QStringLiteral("Exception accur in playing right wrong audio"));
            Constants::isEvaluationRunning = false;
            if (!isRightAnswer)
                Constants::isKeyboardBlocked = false;
            return;
        }
        Constants::isEvaluationRunning = true;
        // The dialog is up before the sound starts, so a sound that ends at once still closes it.
        ShowRightWrongDialog::open(*Platform::current().navigator,
            isRightAnswer ? ShowRightWrongDialog::rightImagePath : ShowRightWrongDialog::wrongImagePath,
            *rightWrongAudioPlayer_, isRightAnswer, this, onClosed);
        playRightWrongAudio(isRightAnswer);
    });
}

void LessonRunner::playRightWrongAudio(bool isRightAnswer)
{
    const std::optional<QString> message = pick(isRightAnswer ? Constants::listOfAppreciationMsg : Constants::listOfWarningMsg);
    const std::optional<QString> audioName
        = pick(isRightAnswer ? Constants::listOfAppreciationAudio : Constants::listOfWarningAudio);
    AudioPlayer* player = rightWrongAudioPlayer_.get();
    if (audioName && isNullAudioName(*audioName)) {
        playTextToSpeech({}, player, message.value_or(QString()), true);
        return;
    }
    if (audioName && playFile(player, Constants::getRightWrongAudioMessagePath(), *audioName))
        return;
    Log::write(QStringLiteral("Exception accur in playRightWrongAudio in KeyAcquaintanceController ")
        + QStringLiteral("cannot play ") + audioName.value_or(QStringLiteral("null")));
    if (message)
        playTextToSpeech({}, player, *message, !completesFeedbackAtOnceOnFailure());
    if (completesFeedbackAtOnceOnFailure() && !isReleased(player))
        player->markCompleted();
}

void LessonRunner::playCharacterSoundPressedByUser(const QString& keyCode, Step followUp)
{
    stopPlayer(characterAudioPLayer_.get());
    const std::optional<QString> keyName = keyNameOf(keyCode);
    if (!keyName) {
        Log::write(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller"));
        followUp();
        return;
    }
    QString spoken = *keyName;
    QString recording;
    for (const auto& row : Constants::otherMasterCharactersTableData) {
        if (row.englishCharacter == *keyName || row.symbol == *keyName) {
            if (!row.translatedCharacter.isEmpty())
                spoken = row.translatedCharacter;
            recording = row.translatedAudio;
            break;
        }
    }
    const auto speak = [this, spoken, followUp] {
        isCharacterSoundTts_ = true;
        playTextToSpeech([this, followUp] {
            isCharacterSoundTts_ = false;
            followUp();
        }, characterAudioPLayer_.get(), spoken, true);
    };
    if (recording.isEmpty() || isNullAudioName(recording)) {
        speak();
        return;
    }
    if (playFile(characterAudioPLayer_.get(), Constants::getCharacterAudioFilePath(), recording)) {
        followUp();
        return;
    }
    Log::write(QStringLiteral("Exception while playing character audio, falling back to TTS"));
    speak();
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

void LessonRunner::newInfoSuccessPlayer()
{
    if (infoSuccessDuplicatePlayer_) {
        if (!isReleased(infoSuccessDuplicatePlayer_.get())) {
            followUps_.erase(infoSuccessDuplicatePlayer_.get());
            infoSuccessDuplicatePlayer_->release();
        }
        retiredPlayers_.push_back(std::move(infoSuccessDuplicatePlayer_));
    }
    infoSuccessDuplicatePlayer_ = makePlayer();
}

void LessonRunner::playSubTaskSuccess(Step followUp, const QString& failureLog)
{
    const SubTaskTableData subTask = viewState_.subTask.value_or(SubTaskTableData {});
    if (!subTask.infoSuccess.isEmpty()) {
        LessonViewState success = viewState_;
        success.showSubTaskInfoSuccess = true;
        publish(success);
    }
    newInfoSuccessPlayer();
    cancelIdleTimer();
    if (playFile(infoSuccessDuplicatePlayer_.get(), Constants::getInfoSuccessAudioFilePath(), subTask.infoSuccessAudio,
            followUp))
        return;
    Log::write(failureLog);
    playTextToSpeech(followUp, nullptr, subTask.infoSuccess, true);
}

void LessonRunner::moveToNextTask_SubTask_SubLesson()
{
    stopPlayer(taskAudioPlayer_.get());
    stopPlayer(subTaskAudioPlayer_.get());
    stopPlayer(rightWrongAudioPlayer_.get());
    setTimerForIdleScenario();
    const QList<SubTaskTableData>& subTasks = currentSubTasks();
    if (counters_.subTaskIndex + 1 < subTasks.size()) {
        playSubTaskSuccess([this] { nextSubTaskStep(); }, QStringLiteral("Exception occur in playing info success "));
        return;
    }
    const bool lastTask = counters_.taskIndex >= taskList_.size() - 1;
    const bool reinforcementApplies = hasReinforcementRounds() && counters_.taskIndex < taskList_.size()
        && taskList_.at(counters_.taskIndex).reinforcementApplicable && !Constants::initialText.isEmpty()
        && !Constants::finalText.isEmpty();
    const bool roundDue = reinforcementApplies && counters_.reinforcementRound < Constants::reinforcementCount;
    if (!lastTask || roundDue) {
        playSubTaskSuccess([this] { taskStep(); }, QStringLiteral("Exception occur in playing info success"));
        return;
    }
    if (!isReleased(idleScenarioPlayer_.get())) {
        idleScenarioPlayer_->stop();
        idleScenarioPlayer_->release();
    }
    playSubTaskSuccess([this] { playSublessonInstructionAndMoveToNextScreen(); },
        QStringLiteral("Exception accur in playing info success"));
}

void LessonRunner::nextSubTaskStep()
{
    ++counters_.subTaskIndex;
    Constants::isKeyboardBlocked = false;
    const QList<SubTaskTableData>& subTasks = currentSubTasks();
    LessonViewState next;
    next.isInitialised = true;
    next.isSuccess = true;
    if (counters_.subTaskIndex < subTasks.size())
        next.subTask = subTasks.at(counters_.subTaskIndex);
    publish(next);
    onSubTaskShown();
    playSubTaskAudio();
}

void LessonRunner::taskStep()
{
    const TaskTableData task = taskList_.value(counters_.taskIndex);
    const bool reinforcementApplies = hasReinforcementRounds()
        && task.reinforcementApplicable && !Constants::initialText.isEmpty() && !Constants::finalText.isEmpty();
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
    Constants::isKeyboardBlocked = false;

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
        round.showReinforcementText = true;
        round.reinforcementText = text;
        publish(round);
        onSubTaskShown();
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
        Constants::isKeyboardBlocked = true;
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
    onSubTaskShown();
    playTaskAndSubTaskAudio();
}

void LessonRunner::playReinforcementAudio(const QString& audioName, const QString& text)
{
    const QString folder = Constants::getReinforcementAudioPath();
    AudioPlayer* player = reinforcementPlayer_.get();
    if (!isReleased(player)) {
        lastPlayedAudioPlayer_ = player;
        lastPlayedAudioPath_ = folder + audioName;
        if (playFile(player, folder, audioName, [this] {
                stopPlayer(reinforcementPlayer_.get());
                playSubTaskAudio();
            }))
            return;
    }
    Log::write(QStringLiteral("Exception accur in playing reinforcement audio"));
    playTextToSpeech([this] {
        if (isReleased(reinforcementPlayer_.get()))
            return;
        stopPlayer(reinforcementPlayer_.get());
        playSubTaskAudio();
    }, nullptr, text, true);
}

void LessonRunner::playSublessonInstructionAndMoveToNextScreen()
{
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    newInfoSuccessPlayer();
    LessonViewState end = viewState_;
    end.isInitialised = true;
    end.isSuccess = true;
    end.showSubTaskInfoSuccess = true;
    end.showSubLessonInfoSuccess = true;
    end.subLessonInfoSuccessText = row.infoSuccess;
    publish(end);
    cancelIdleTimer();
    if (playFile(infoSuccessDuplicatePlayer_.get(), Constants::getPathForInfoSuccessAudioOfSublesson(),
            row.infoSuccessAudio, [this] { leaveSubLesson(); }))
        return;
    Log::write(QStringLiteral("Exception accur in playing info success"));
    playTextToSpeech([this] { leaveSubLesson(); }, nullptr, row.infoSuccess, true);
}

void LessonRunner::leaveSubLesson()
{
    Constants::isKeyboardBlocked = false;
    disposeAudioObject();
    if (stopKeyboardListener)
        stopKeyboardListener();
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    if (Constants::currentSubLessonIndex + 1 < Constants::subLessonList.size()) {
        CommonFunctionUtil::shared().saveCurrentUserProgressOnServerAndDatabase(false, row.serverId, 0, 0, 0, false, this, [] {
            ++Constants::currentSubLessonIndex;
            // The lesson screen (and this runner with it) goes here.
            Platform::current().navigator->replaceScreen(
                welcomeScreenName, [] { return RouteGenerator::welcomeToSubLessonScreen(false); });
        });
        return;
    }
    CommonFunctionUtil::shared().saveCurrentUserProgressOnServerAndDatabase(true, row.serverId, 0, 0, 0, false, this,
        [this] { moveToNextLessonOnCompletionOfCurrentLesson(); });
}

void LessonRunner::moveToNextLessonOnCompletionOfCurrentLesson()
{
    Constants::moveToNextLesson();
}
