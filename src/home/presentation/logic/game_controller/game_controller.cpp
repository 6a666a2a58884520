/*
 * Runs one typing game from its spoken instructions through START and its steps to the summary
 * screen. fetchGameDetails() loads the lists and plays the first instruction; each one's end leads
 * to the next and then to START, and Enter calls startGame(). beginStep() then opens a step,
 * judgeAnswer() or timeUp() closes it behind a picture, and the picture's end goes on or reopens
 * the field. One continuation() holds what is being waited for, stepGeneration_ tells a live clock
 * or fall from a stale one, and disposed_ stops late callbacks. init() has to run for keys to
 * arrive.
 */
#include "home/presentation/logic/game_controller/game_controller.h"

#include "core/platform/animation.h"
#include "core/platform/audio_player.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/platform/typed_log.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/error_text.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/domain/usecase/use_cases.h"

#include <exception>

namespace {

// Kept as text because KeyCode::forCourse() hands onKey() its codes as text, so the two can be
// compared directly.
const QString enterCode = QString::number(LogicalKeys::enter);
const QString backspaceCode = QString::number(LogicalKeys::backspace);
const QString deleteCode = QString::number(LogicalKeys::deleteKey);
const QString leftCode = QString::number(LogicalKeys::arrowLeft);
const QString rightCode = QString::number(LogicalKeys::arrowRight);
const QString f3Code = QString::number(LogicalKeys::function(3));
const QString f5Code = QString::number(LogicalKeys::function(5));

const QString rightPictureLog = QStringLiteral("success");
const QString wrongPictureLog = QStringLiteral("failure");

QString supportFolder()
{
    return Platform::current().folders->applicationSupport();
}

// A recording that content names, in one of the game folders (relative to the support folder).
std::optional<QString> gameFile(const QString& relativeFolder, const QString& fileName)
{
    // Tested before the support folder is put in front: an empty relative folder would otherwise
    // turn into the support folder itself, and the name would be looked up there.
    if (relativeFolder.isEmpty())
        return std::nullopt;
    return contentFilePath(supportFolder() + relativeFolder, fileName);
}

// One of the games' own sounds (a path relative to the support folder, empty when there is none).
std::optional<QString> gameSound(const QString& relativePath)
{
    // Same rule as in gameFile(): without it, "no sound" would become a path to the support folder
    // instead of nothing.
    if (relativePath.isEmpty())
        return std::nullopt;
    return supportFolder() + relativePath;
}

Scheduler& scheduler()
{
    return *Platform::current().scheduler;
}

} // namespace

GameTraits GameTraits::of(GameType type)
{
    // The rules by which the games differ are gathered here, so the rest of the class asks traits_
    // and not the game type. Members not named in a case keep the defaults of the struct.
    switch (type) {
    case GameType::character_input:
        return {.blanksDoNotCount = true};
    case GameType::character_falling:
        return {.timeLimit = TimeLimit::fallingText, .blanksDoNotCount = true};
    case GameType::word_input:
        return {};
    // The puzzle accepts a fragment: with "butterfly" expected, "fly" counts as right here and as
    // wrong in the other games.
    case GameType::word_puzzle:
        return {.anyPartIsRight = true};
    }
    return {};
}

// Wires players, timers and callbacks without starting any of them. The callbacks capture this and
// run later, from a key, a timer or the animation, so they may use members that are initialised
// after them.
GameController::GameController(const UseCases& useCases, GameType gameType, const QString& gameId,
    const QString& gameName, const QString& gameNumber, AnimationFactory& animations, QObject* parent)
    : LessonScreenController(useCases, ScreenPart::game, parent)
    , gameType_(gameType)
    , traits_(GameTraits::of(gameType))
    , gameId_(gameId)
    , gameName_(gameName)
    , gameNumber_(gameNumber)
    , instructionPlayer_(sound().createPlayer())
    , stepPlayer_(sound().createPlayer())
    , clockPlayer_(sound().createPlayer())
    , timeUpPlayer_(sound().createPlayer())
    , answerPlayer_(sound().createPlayer())
    , pressEnterPlayer_(sound().createPlayer())
    , characterPlayer_(sound().createPlayer())
    , beepPlayer_(sound().createPlayer())
    , editing_(answerField_,
          {.beep = [this] { playBeepSound(); },
              .readAtCursor = [this] { speakTextAfterCurrentCursorPosition(); },
              .readWord = [this](const QString& word) { speakTextDueToControlNavigationPressed(word); },
              .sayRemoved = [this](const QString& removed) { playCharSoundDeletedByEditingKeys(removed); },
              .sayRemovedByBackspace = {}})
    , recognizer_(scheduler(), DoublePressRecognizer::lessonWindowMs)
    , characterSoundTimer_(scheduler().createTimer([this] {
        // The slot is emptied before the step runs, so it is spoken once at most, and a step
        // stored while it runs is not wiped out afterwards.
        if (const Step speak = std::exchange(characterSound_, {})) {
            keySoundStarts();
            speak();
        }
    }))
    , beepTimer_(scheduler().createTimer([this] {
        // Called when the beep really starts and not when it was asked for: a beep cancelled
        // during its delay does not put off an owed repeat.
        keySoundStarts();
        sound().playAsset(beepPlayer_, Audios::beepAsset);
    }))
{
    // The clock ticks under the step's sounds: no second voice, and nothing silences it.
    sound().setBackground(clockPlayer_);
    setOwedRepeatDelayMs(repeatAfterKeyMs);
    answerField_.setReadOnly(true);
    answerField_.setEntryMapping(AnswerFieldModel::EntryMapping::byLength);
    answerField_.setTextAndSelection(QString(), AnswerFieldModel::Selection::collapsed(0));
    // Only the falling game gets an animation. In the others animation_ stays null, which
    // startStepTime() and stopStepTime() test before they touch it.
    if (traits_.timeLimit == GameTraits::TimeLimit::fallingText) {
        animation_ = animations.create(fallDurationMs);
        connect(animation_.get(), &Animation::completed, this, [this] {
            // A fall counts only for the step that started it. fallOfStep_ is 0 while no fall is
            // under way, and stepGeneration_ has moved on once the step was answered, restarted or
            // left.
            if (fallOfStep_ == 0 || fallOfStep_ != stepGeneration_ || disposed_)
                return;
            // Cleared before timeUp(), so a second completed signal of the same fall is turned
            // away by the test above.
            fallOfStep_ = 0;
            timeUp();
        });
    }
    // The handler is the engine's own: attaching takes it off first, so it is never on twice.
    KeyboardHub& keyboard = *Platform::current().keyboard;
    // The hub is captured by reference and has to outlive this controller. The pointer to the
    // controller is the handler's key, which is how stopKeyboardListener finds the same entry
    // again.
    startKeyboardListener = [this, &keyboard] {
        keyboard.removeHandler(this);
        keyboard.addHandler(this, [this](const KeyEvent& event) { return onKey(event); });
    };
    stopKeyboardListener = [this, &keyboard] { keyboard.removeHandler(this); };
}

GameController::~GameController()
{
    // Also fine after finishGame() has released everything: disposed_ then lets only the keyboard
    // be detached once more.
    disposeVariables();
}

void GameController::publish(GameViewState next)
{
    // An equal state sends no signal, so callers can publish freely. The new state is stored
    // before the signal, so a slot that reads it back sees the new one.
    if (next == viewState_)
        return;
    viewState_ = std::move(next);
    emit viewStateChanged();
}

void GameController::publishIndices()
{
    GameViewState next = viewState_;
    next.instructionIndex = currentInstructionIndex_;
    next.stepIndex = currentStepIndex_;
    // value() gives a default row for an index outside the list, so empty lists can be published
    // too.
    const auto instruction = instructionList_.value(currentInstructionIndex_);
    // Content may hold the word "null", in any letter case, for "no text": "Null" gives an empty
    // string, while "Listen" gives "Listen" followed by a blank, a line break and a blank.
    next.instructionText = instruction.instruction.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
        ? QString()
        : instruction.instruction + QStringLiteral(" \n ");
    next.stepText = stepList_.value(currentStepIndex_).instruction;
    publish(std::move(next));
}

void GameController::attachKeys()
{
    // Once the controller is disposed, its players are released, so a late resume must not bring
    // the keys back.
    if (!disposed_)
        attachKeyboard();
}

void GameController::detachKeys()
{
    detachKeyboard();
}

std::optional<QString> GameController::courseLanguageLower() const
{
    if (!courseLanguage_)
        return std::nullopt;
    return courseLanguage_->toLower();
}

// ---------------------------------------------------------------- loading and start-up

bool GameController::fetchGameDetails()
{
    // A repeated call reads nothing again. It reports how the first one ended, so a view may call
    // it more than once without starting the instructions twice.
    if (loaded_)
        return viewState_.data == GameViewState::Data::loaded;
    // Set before the reads: a load that failed counts as done too and is not tried again by this
    // controller.
    loaded_ = true;
    try {
        instructionList_ = useCases().fetchGameInstructionsDetails.call(gameId_);
        levelList_ = useCases().fetchGameLevelDetails.call(gameId_);
        if (!levelList_.isEmpty()) {
            stepList_.clear();
            // The steps of all levels go into one flat list in level order, so step indices run on
            // across levels. Levels of 3 and 4 steps give indices 0 to 6 and a total score of 7,
            // one point a step.
            for (const OtherMasterGamesLevelsTableData& level : levelList_)
                stepList_ += useCases().fetchGameLevelStepsDetails.call(level.levelId);
            scoreModel_.totalScore = int(stepList_.size());
        }
    } catch (...) {
        Log::write(QStringLiteral("Exception occur in fetchGameDetails ") + describeError(std::current_exception()));
        // The failed state starts from the current one, so only the load result changes. No
        // instruction is started on this path.
        GameViewState failed = viewState_;
        failed.data = GameViewState::Data::failed;
        publish(std::move(failed));
        return false;
    }
    // Loaded state and texts are published before the first instruction plays, so the view can
    // already show what is being said.
    GameViewState next = viewState_;
    next.data = GameViewState::Data::loaded;
    next.hasInstructions = !instructionList_.isEmpty();
    publish(std::move(next));
    publishIndices();
    if (instructionList_.isEmpty())
        Log::write(QStringLiteral("Game instructions list is empty"));
    else
        playInstruction(0);
    return true;
}

void GameController::init()
{
    // Read before the keys are attached, because onKey() maps each release with the course
    // language and typeCharacter() enters nothing without one.
    courseLanguage_ = CommonFunctionUtil::getCurrentCourseLanguage();
    // At once: a release whose press went to the screen before is no key of the game anyway.
    attachKeys();
}

// ---------------------------------------------------------------- instructions

void GameController::playInstruction(int index)
{
    if (index < 0 || index >= instructionList_.size())
        return;
    // Playing any instruction, also a replayed one, means the game no longer stands at START, so
    // an owed repeat must not say the prompt.
    atStart_ = false;
    // A copy, as the step below keeps it and may run again later, when a key has cut the
    // instruction.
    const OtherMasterGamesGameInstructionTableData row = instructionList_.at(index);
    // A key's sound may cut it: the wait stays, and the instruction is owed until heard.
    continuation().afterInstruction(WaitPoint::gameInstruction,
        [this, row](const Step& ended) {
            // A text row has a recording with its text to fall back on. The other rows have only a
            // sound. Both must call ended, as that is what leads to goToNextInstruction().
            if (row.instructionType == QLatin1String("DifficultyTypeName.TEXT"))
                playInstructionAudio(row.instructionAudio, row.instruction, ended);
            else
                playGameSound(row.audio, ended);
        },
        [this] { goToNextInstruction(); });
}

void GameController::playInstructionAudio(const QString& fileName, const QString& text, const Step& ended)
{
    sound().stop(instructionPlayer_);
    // Returns without calling ended: once the steps have begun, or the players are released, the
    // chain of instructions must not move on.
    if (!viewState_.instructionPhase || SoundDesk::isReleased(instructionPlayer_))
        return;
    // A missing or unplayable recording does not break the chain: the text is spoken in its place
    // and reaches the same ended.
    sound().playPath(instructionPlayer_, gameFile(Audios::gameInstructionAudiosPath(), fileName), ended,
        [this, fileName, text, ended] {
            Log::write(QStringLiteral("Exception occur in playing instruction audio in games cannot play ") + fileName);
            sayInstead(text, ended);
        });
}

void GameController::playGameSound(const QString& fileName, const Step& ended)
{
    sound().stop(instructionPlayer_);
    if (SoundDesk::isReleased(instructionPlayer_))
        return;
    sound().playPath(instructionPlayer_, gameFile(Audios::gameGeneralActionAudiosPath(), fileName), ended,
        [fileName, ended] {
            // There is no text to say for a sound, so a failure counts as its end and the next
            // instruction follows.
            Log::write(QStringLiteral("error in playing game sound cannot play ") + fileName);
            ended();
        });
}

void GameController::sayInstead(const QString& text, const Step& ended)
{
    // Nothing to say counts as said. Without this call the game would go on waiting for an end.
    if (text.isEmpty()) {
        ended();
        return;
    }
    // On behalf of no player: ended may start the next sound on the same player, which a mark
    // of its end would cut.
    playTextToSpeech(ended, nullptr, text);
}

void GameController::goToNextInstruction()
{
    // With three instructions, indices 0 and 1 lead to the next one and index 2 leads to START.
    if (currentInstructionIndex_ + 1 < instructionList_.size()) {
        gameInstructionChange();
        return;
    }
    reachStart();
}

void GameController::gameInstructionChange()
{
    if (instructionList_.isEmpty()) {
        Log::write(QStringLiteral("Game instructions list is empty"));
        return;
    }
    // The bound keeps the index inside the list: called on the last instruction, this plays that
    // one again.
    currentInstructionIndex_ = qBound(0, currentInstructionIndex_ + 1, int(instructionList_.size()) - 1);
    publishIndices();
    playInstruction(currentInstructionIndex_);
}

void GameController::replayInstructions()
{
    // F5 during the instructions. Unlike restartCurrentGame() it leaves score, answer field and
    // step time alone, as none of them is in use before START.
    sound().stop(instructionPlayer_);
    sound().stop(pressEnterPlayer_);
    emit startButtonFocusCleared();
    currentInstructionIndex_ = 0;
    publishIndices();
    if (!instructionList_.isEmpty())
        playInstruction(0);
}

void GameController::reachStart()
{
    // Set before the prompt begins, because playOwedRepeat() says the prompt again only while this
    // is true.
    atStart_ = true;
    // The prompt first: START taking the focus then finds it under way.
    playPressEnterPrompt();
    emit startButtonFocusRequested();
}

void GameController::onStartButtonFocus()
{
    // The focus also comes back to START by itself (a page on top closed, the step view hidden):
    // only where the game stands at START and is quiet does it say the prompt again.
    if (disposed_ || !isAtStart() || sound().isSuspended() || sound().isSounding()
        || continuation().isWaitingForInstruction())
        return;
    playPressEnterPrompt();
}

void GameController::playPressEnterPrompt()
{
    sound().stop(instructionPlayer_);
    sound().stop(pressEnterPlayer_);
    continuation().afterInstruction(WaitPoint::gamePrompt,
        [this](const Step& ended) {
            // Returns without ended, so a released player leaves the prompt unheard and
            // repeatHeard() is not called for it.
            if (SoundDesk::isReleased(pressEnterPlayer_))
                return;
            const QString path = Constants::getAudioPathPressEnterToMoveForward();
            sound().playPath(pressEnterPlayer_, path, ended, [this, path, ended] {
                Log::write(QStringLiteral("Error in playing pressEnterToGoAheadAudio in games - cannot play ") + path);
                // A language without an entry gives an empty text, which sayInstead() treats as
                // already said.
                sayInstead(Constants::pressEnterTextMap.value(Audios::courseLanguage.toUpper()), ended);
            });
        },
        // START is where the learner is, and they have heard it.
        [this] { repeatHeard(); });
}

// ---------------------------------------------------------------- steps

void GameController::startGame()
{
    if (disposed_)
        return;
    GameViewState steps = viewState_;
    // Leaving the instruction phase is what makes onKey() type and judge, and keeps
    // playInstructionAudio() from starting another instruction.
    steps.instructionPhase = false;
    atStart_ = false;
    publish(std::move(steps));
    // The wait is dropped before the sounds are stopped: the end of a cut instruction or prompt
    // must not lead to the next instruction once the steps run.
    continuation().drop();
    repeatHeard();
    sound().stop(instructionPlayer_);
    sound().stop(pressEnterPlayer_);
    sound().stopSpeech();
    answerField_.requestFocus();
    currentStepIndex_ = 0;
    publishIndices();
    if (stepList_.isEmpty()) {
        // Nothing to ask: the result at once, graded as nothing answered.
        Log::write(QStringLiteral("Game has no steps"));
        finishGame();
        return;
    }
    beginStep(0);
}

void GameController::startStepTime()
{
    // A new number for each start makes the clocks and falls of earlier steps stale. In games
    // without a fall this is all that happens here; their clock is started by
    // playStepInstruction().
    ++stepGeneration_;
    fallOfStep_ = 0;
    if (animation_) {
        fallOfStep_ = stepGeneration_;
        animation_->forward(0.0);
    }
}

void GameController::stopStepTime()
{
    // Counted up on stopping as well. A clock started under number 4 finds 5 when it ends, so it
    // cannot time out a step that has already been answered.
    ++stepGeneration_;
    fallOfStep_ = 0;
    if (animation_)
        animation_->stop();
}

void GameController::beginStep(int index)
{
    currentStepIndex_ = index;
    publishIndices();
    answersOpen_ = true;
    // Must come before the instruction is played: startClock() remembers the number set here, and
    // a clock started earlier would be stale at once.
    startStepTime();
    playStepInstruction(true);
}

// True for a fresh step, false for a repeat, where the clock must run on so that asking again
// gains no time.
void GameController::playStepInstruction(bool withClock)
{
    if (currentStepIndex_ < 0 || currentStepIndex_ >= stepList_.size())
        return;
    const OtherMasterGamesLevelsStepsTableData step = stepList_.at(currentStepIndex_);
    continuation().afterInstruction(WaitPoint::gameStep,
        [this, step](const Step& ended) { playGameStepAudio(step.instructionAudio, step.instruction, ended); },
        // The learner has heard the step: what they asked for again is settled.
        [this] { repeatHeard(); });
    // Started along with the instruction and not at its end, so listening is part of the step's
    // time.
    if (withClock)
        startClock();
}

void GameController::playGameStepAudio(const QString& fileName, const QString& text, const Step& ended)
{
    sound().stop(stepPlayer_);
    QString name = fileName;
    // Names in the content may carry an encoded blank while the files have a real one:
    // "step%201.mp3" is looked up as "step 1.mp3". Other escapes are left as they are.
    name.replace(QStringLiteral("%20"), QStringLiteral(" "));
    const std::optional<QString> path = gameFile(Audios::gameStepAudiosPath(), name);
    sound().playPath(stepPlayer_, path, ended, [this, path, name, text, ended] {
        // The path is empty when the folder is unset or the file was not found, so the log falls
        // back on folder and name.
        Log::write(QStringLiteral("File not found: ") + path.value_or(Audios::gameStepAudiosPath() + name));
        sayInstead(text, ended);
    });
}

void GameController::startClock()
{
    sound().stop(clockPlayer_);
    if (SoundDesk::isReleased(clockPlayer_))
        return;
    // The clock's end is the time-up of the input and puzzle games, for the step that started it.
    // A clock that cannot be played never ends: such a step has no time limit, only an answer
    // ends it.
    sound().playPath(
        clockPlayer_, gameSound(Audios::clockAudio()),
        [this, step = stepGeneration_] {
            // In the falling game the clock is only heard and its end does nothing, as the fall
            // sets the limit there.
            if (traits_.timeLimit == GameTraits::TimeLimit::clockSound && step == stepGeneration_ && !disposed_)
                timeUp();
        },
        [] { Log::write(QStringLiteral("exception occurred while playing clock audio")); });
}

void GameController::gameStepChange()
{
    if (disposed_ || stepList_.isEmpty())
        return;
    // A new step: what the learner asked to hear again is the old step's.
    repeatHeard();
    // nextStepOrScreen() calls this only while a step is left. Called on the last step, the bound
    // would begin that one again.
    beginStep(qBound(0, currentStepIndex_ + 1, int(stepList_.size()) - 1));
}

void GameController::askStepAgain()
{
    // Over a picture, once it has closed (after a right answer the next step is heard anyway).
    if (continuation().waitingFor() == WaitPoint::gamePicture) {
        oweRepeat(repeatAfterKeyMs);
        return;
    }
    oweRepeat(std::nullopt);
}

void GameController::timeUp()
{
    if (disposed_)
        return;
    // First of all, so that neither the clock nor the fall can report the same step a second time.
    stopStepTime();
    if (traits_.timeLimit == GameTraits::TimeLimit::fallingText)
        sound().stop(clockPlayer_);
    // Whatever was typed is thrown away unjudged and the score stays. The field is closed until
    // the next step begins.
    emptyAnswer();
    cancelKeySounds();
    answersOpen_ = false;
    repeatHeard();
    // Set up before the sound, because the picture's end leads on to the next step. A released or
    // missing sound then costs only the sound, which is also why it gets no step to run at its
    // end.
    showRightWrongDialog(FeedbackPicture::wrong, true);
    if (SoundDesk::isReleased(timeUpPlayer_))
        return;
    const bool falling = traits_.timeLimit == GameTraits::TimeLimit::fallingText;
    const QString sound_ = falling ? Audios::notSavedFallenTextAudio() : Audios::otherGameTimeoutAudio();
    sound().playPath(timeUpPlayer_, gameSound(sound_), {}, [falling] {
        Log::write(falling
                ? QStringLiteral("Exception occurred in playing not saved fallen text audio after completion of animation of character falling")
                : QStringLiteral("Exception occurred in playing other game timeout audio after completion of clock audio"));
    });
}

void GameController::nextStepOrScreen()
{
    if (disposed_)
        return;
    // With five steps, index 3 still goes on to index 4, and index 4 goes to the result.
    if (currentStepIndex_ + 1 < stepList_.size()) {
        gameStepChange();
        return;
    }
    finishGame();
}

void GameController::finishGame()
{
    // Keys, timers and sounds go before the page is replaced, so nothing of the game acts on the
    // summary. The score is not touched by this and can still be read below.
    disposeVariables();
    currentInstructionIndex_ = 0;
    currentStepIndex_ = 0;
    Platform::current().navigator->replace(Routes::gameSummary(
        gameType_, gameId_, gameName_, gameNumber_, scoreModel_.score, scoreModel_.totalScore));
}

// ---------------------------------------------------------------- restart, resume, release

void GameController::restartCurrentGame()
{
    if (disposed_)
        return;
    // Waits, owed repeats and delayed key sounds go before the players are stopped, so none of
    // them can start something in the middle of the restart.
    continuation().drop();
    repeatHeard();
    cancelKeySounds();
    closePicture();
    sound().stop(instructionPlayer_);
    sound().stop(pressEnterPlayer_);
    emit startButtonFocusCleared();
    sound().stop(stepPlayer_);
    sound().stop(clockPlayer_);
    sound().stop(characterPlayer_);
    sound().stopSpeech();
    stopStepTime();
    emptyAnswer();
    // Needed when the restart comes while a picture is up: the step that would have opened the
    // answers again was dropped with its wait.
    answersOpen_ = true;
    atStart_ = false;
    // The loaded steps and the total score are kept. The step index goes back to 0 later, in
    // startGame().
    scoreModel_.score = 0;
    GameViewState next = viewState_;
    next.instructionPhase = true;
    publish(std::move(next));
    currentInstructionIndex_ = 0;
    publishIndices();
    if (!instructionList_.isEmpty())
        playInstruction(0);
}

void GameController::stopCurrentPlayingAudio()
{
    stopAudios();
    // A key still held now may be released over the other page. Forgetting its press keeps a
    // release that comes here later from being taken for a key of the game.
    keysDown_.clear();
    // The picture's second is not spent behind the list: it closes, and what it closes onto waits.
    Platform::current().dialogs->closeFeedbackPicture();
    continuation().suspend();
    sound().suspend();
}

void GameController::onResumeAfterGettingFocusAgain()
{
    if (disposed_)
        return;
    // Sounds first, then keys, then the repeat. When the repeat falls due, playOwedRepeat() finds
    // the continuation suspended and hands over to returnFromCover().
    sound().resume();
    attachKeys();
    // Owed until heard: a key that cuts it has it come again once the game is quiet.
    oweRepeat(std::nullopt);
}

void GameController::returnFromCover()
{
    LessonContinuation& next = continuation();
    if (viewState_.instructionPhase) {
        // Dropped before resuming, so the old wait does not come back to life beside the
        // instruction started below. A game that stood at START hears its last instruction again
        // and gets to START through it.
        next.drop();
        next.resume();
        emit startButtonFocusCleared();
        playInstruction(currentInstructionIndex_);
        return;
    }
    // A right answer or a time-up goes on to the next step (or the result).
    if (next.waitingFor() == WaitPoint::gamePicture && pictureMovesOn_) {
        // The wait for the picture is kept, so its own step runs and calls nextStepOrScreen().
        // Beginning the step again here would ask something already settled.
        next.resume();
        return;
    }
    // The step starts again from its beginning, with its full time.
    next.drop();
    next.resume();
    // A wrong answer's picture ends up here too. What was typed is lost, and beginStep() opens the
    // answers again.
    emptyAnswer();
    beginStep(currentStepIndex_);
}

void GameController::playOwedRepeat(bool)
{
    // The order of the tests matters: first a game coming back from under another page, then an
    // instruction cut by a key, then the prompt at START, and last the current step.
    if (continuation().isSuspended()) {
        returnFromCover();
        return;
    }
    // What a key cut is heard again, and its end still leads on.
    if (continuation().replayInstruction())
        return;
    if (viewState_.instructionPhase) {
        if (atStart_)
            playPressEnterPrompt();
        return;
    }
    // The step again, the clock going on as it was.
    playStepInstruction(false);
}

void GameController::keySoundStarts()
{
    // In the steps the repeat is left as it is and only put off by the key. During the
    // instructions the cut sound becomes owed here.
    if (!viewState_.instructionPhase) {
        keyWhileRepeatOwed(false);
        return;
    }
    // The instructions and the prompt are all there is to hear: the one the key cuts (it is still
    // waited for) is heard again.
    if (continuation().isWaitingForInstruction())
        oweRepeat(repeatAfterKeyMs);
}

void GameController::stopAudios()
{
    // Comes first so that the step number has moved on before the clock is stopped: no end of that
    // clock can count as time-up.
    stopStepTime();
    cancelDelayedSteps();
    cancelKeySounds();
    for (AudioPlayer* player : {instructionPlayer_, stepPlayer_, clockPlayer_, timeUpPlayer_, answerPlayer_,
             pressEnterPlayer_, characterPlayer_})
        sound().stop(player);
    sound().stopSpeech();
    sound().stop(beepPlayer_);
}

void GameController::cancelKeySounds()
{
    // Key sounds wait in three places: typed characters, the one removed character and the beep.
    // All three must be emptied, or a late one would speak over what comes next.
    dropTypedSounds();
    characterSoundTimer_->stop();
    characterSound_ = {};
    beepTimer_->stop();
}

void GameController::disposeVariables()
{
    // Placed before the disposed_ test, so each call takes the key handler off, even if one was
    // attached in between.
    detachKeys();
    if (disposed_)
        return;
    // Set before the rest is torn down, so a callback set off by it already finds the game
    // disposed and returns.
    disposed_ = true;
    stopStepTime();
    continuation().drop();
    cancelDelayedSteps();
    cancelKeySounds();
    sound().releaseAll();
}

// ---------------------------------------------------------------- keys

bool GameController::onKey(const KeyEvent& event)
{
    TypedLog::write(QString::number(event.logicalKey));
    // Asked for every event before any return below, so that the record of held keys stays
    // complete in each phase.
    const bool pressSeen = keysDown_.take(event);
    // A release whose press went elsewhere is no key of the game: Enter pressed on the games list
    // or on the START button would start the game before its instructions were heard, or judge
    // the still empty field.
    if (event.isUp() && !pressSeen)
        return true;
    // Enter, F5 and F3 have their own meaning before START and are compared by logical key. Other
    // keys fall through, so F10 and the double presses work during the instructions too.
    if (event.isUp() && viewState_.instructionPhase) {
        const QString id = QString::number(event.logicalKey);
        if (id == enterCode) {
            startGame();
            return true;
        }
        if (id == f5Code) {
            replayInstructions();
            return true;
        }
        // There is no step to repeat yet, so F3 is taken without effect.
        if (id == f3Code)
            return true;
    }
    if (event.isDown())
        ignoreNextKeyUp_ = false;
    // After a combination (Shift with a letter, Control with an arrow) the modifier's own release
    // is no key; a key rolled over a modifier is one all the same.
    if (!event.isUp() || (ignoreNextKeyUp_ && LogicalKeys::isModifier(event.logicalKey)))
        return true;

    const QString code = KeyCode::forCourse(event, KeyCode::Modifiers::ShiftOverControl, courseLanguage_.value_or(QString()));
    // Shift down, A down, A up, Shift up: the release of A sets this while Shift is held, so the
    // release of Shift is skipped. The next press of a key clears it.
    if ((event.shift || event.control) && !LogicalKeys::isModifier(event.logicalKey))
        ignoreNextKeyUp_ = true;
    pressedKeyCode_ = code;

    // Closed from the judgement or the time-up until the picture has gone, so a second Enter
    // cannot judge the emptied field.
    if (!answersOpen_) {
        onReleaseWhilePictureUp(code);
        return true;
    }

    // A word jump ends the handling here: it types nothing, and the double-press recognizer does
    // not see it.
    if (editing_.wordJump(code))
        return true;
    editing_.arrow(code);

    // During the instructions the field is left alone, so the first step starts with an empty
    // answer.
    if (!viewState_.instructionPhase) {
        typeCharacter(event);
        if (code == backspaceCode)
            editing_.backspace();
        else if (code == deleteCode)
            editing_.deleteForward();
    }

    // During the instructions F5 was already taken above as a replay. Here it takes the whole game
    // back to the first instruction.
    if (code == f5Code) {
        restartCurrentGame();
        return true;
    }
    if (code == ShortcutKeyImplementation::f10KeyCode) {
        shortcutFor(code).onShortCutKeyPressedByUser();
        return true;
    }
    if (code == f3Code) {
        askStepAgain();
        return true;
    }

    // Asked before this key is given to the recognizer below, so the answer depends on the keys
    // before it.
    if (code == enterCode && recognizer_.isEvaluationArmed() && !viewState_.instructionPhase)
        judgeAnswer();

    if (pressedKeyCode_)
        recognizer_.setPreviousAndCurrentKeycode(*pressedKeyCode_);
    // F4, F8, F9 and F11 act only when pressed twice, while F3, F5 and F10 have already acted on a
    // single press above.
    if (const std::optional<QString> doubled = recognizer_.recognizeDoubleTap())
        onDoublePress(*doubled);
    // Comes last, after typing, deleting or emptying, so the next key starts from where this one
    // left the cursor.
    editing_.saveCursor();
    return true;
}

void GameController::onReleaseWhilePictureUp(const QString& code)
{
    // The answer has been judged: typing and Enter wait for the picture to close, as the field
    // does; the commands act now, F3 once the picture has closed.
    if (code == f5Code) {
        restartCurrentGame();
        return;
    }
    if (code == ShortcutKeyImplementation::f10KeyCode) {
        shortcutFor(code).onShortCutKeyPressedByUser();
        return;
    }
    if (code == f3Code) {
        askStepAgain();
        return;
    }
    if (code != ShortcutKeyImplementation::f4KeyCode && code != ShortcutKeyImplementation::f8KeyCode
        && code != ShortcutKeyImplementation::f9KeyCode && code != ShortcutKeyImplementation::f11KeyCode)
        return;
    // Only the four keys let through above reach the recognizer here. A letter hit between two
    // presses of F9 is not passed on.
    recognizer_.setPreviousAndCurrentKeycode(code);
    if (const std::optional<QString> doubled = recognizer_.recognizeDoubleTap())
        onDoublePress(*doubled);
}

void GameController::onDoublePress(const QString& code)
{
    // F9 twice does what F5 does once. A doubled key that is not named here, such as the two l of
    // "ball", is ignored.
    if (code == ShortcutKeyImplementation::f9KeyCode)
        restartCurrentGame();
    else if (code == ShortcutKeyImplementation::f4KeyCode || code == ShortcutKeyImplementation::f8KeyCode
        || code == ShortcutKeyImplementation::f11KeyCode)
        shortcutFor(code).onShortCutKeyPressedByUser();
}

void GameController::typeCharacter(const KeyEvent& event)
{
    // Without a course language there is no character to look up, so nothing is typed.
    const std::optional<QString> character
        = courseLanguage_ ? CommonFunctionUtil::getLanguageSpecificCharacter(event, courseLanguage_) : std::nullopt;
    if (!character)
        return;
    const QString code = pressedKeyCode_.value_or(QString());
    // The arrows read the character at the cursor through editing_, and Enter leads to the
    // judgement, so the key's name is not spoken for these.
    if (code != leftCode && code != rightCode && code != enterCode)
        playCharacterSoundPressedByUser(code);
    answerField_.typeAtCursor(*character);
    TypedLog::write(QStringLiteral("Text on screen is ") + answerField_.text());
}

// ---------------------------------------------------------------- answers

void GameController::emptyAnswer()
{
    // Text and saved cursor are reset together: an old offset would lie behind the end of the
    // empty text.
    answerField_.setTyped({}, 0);
    editing_.resetSavedCursor();
}

void GameController::judgeAnswer()
{
    answersOpen_ = false;
    // The step's instruction is no longer waited for; what a typed character would still say is
    // stale once the field is emptied.
    continuation().drop();
    cancelKeySounds();
    QString answer = answerField_.text().trimmed();
    // Blanks alone count as empty too. An empty answer is wrong without being compared, and the
    // step goes on with its time still running.
    if (answer.isEmpty()) {
        emptyAnswer();
        keyWhileRepeatOwed(false);
        playWrongInputAudio();
        showRightWrongDialog(FeedbackPicture::wrong, false);
        Log::write(wrongPictureLog);
        return;
    }
    TypedLog::write(QStringLiteral("user input is ") + answer);
    QString expected = stepList_.value(currentStepIndex_).expectedInput.trimmed();
    // Expected "a & b" becomes "ab", and a typed "a b" becomes "ab" as well, so they match. The &
    // is taken out of the expected text only: a typed "a&b" keeps it and is wrong.
    if (traits_.blanksDoNotCount) {
        expected.remove(u'&');
        expected.remove(u' ');
        answer.remove(u' ');
    }
    TypedLog::write(answer);
    Log::write(QStringLiteral("expected input - ") + expected);
    expected = expected.trimmed();
    // Exact, letter case included; the word puzzle also takes any part of the expected text.
    const bool isRight = answer == expected || (traits_.anyPartIsRight && expected.contains(answer));
    // Emptied after the comparison, for a right and a wrong answer alike, so each try starts
    // afresh.
    emptyAnswer();
    if (isRight) {
        // Before any sound or picture, so the clock or fall cannot turn a right answer into a
        // time-up.
        stopStepTime();
        repeatHeard();
        playRightInputAudio();
        ++scoreModel_.score;
        showRightWrongDialog(FeedbackPicture::right, true);
        Log::write(rightPictureLog);
    } else {
        // The step goes on: its clock and its fall are not touched, and what was owed stays owed.
        keyWhileRepeatOwed(false);
        playWrongInputAudio();
        showRightWrongDialog(FeedbackPicture::wrong, false);
        Log::write(wrongPictureLog);
    }
    Log::write(QString::number(scoreModel_.score));
}

void GameController::playRightInputAudio()
{
    // Only a right answer silences the clock. playWrongInputAudio() leaves it running, as the same
    // step goes on.
    sound().stop(clockPlayer_);
    sound().stop(answerPlayer_);
    Log::write(QStringLiteral("right"));
    if (SoundDesk::isReleased(answerPlayer_))
        return;
    // A failure is only logged: the picture, and not this sound, decides when the game moves on.
    const Step failed = [] { Log::write(QStringLiteral("error occurred while playing correct audio")); };
    if (traits_.timeLimit == GameTraits::TimeLimit::fallingText)
        sound().playPath(answerPlayer_, gameSound(Audios::otherHumanSighReliefAudio()), {}, failed);
    else
        playAnswerSound(Audios::tesvinCorrectInputAudio(), Audios::tesvinCorrectInputAudioWav(), failed);
}

void GameController::playAnswerSound(const QString& mp3, const QString& wav, Step failed)
{
    // The MP3 where it plays, else the same sound as WAV.
    sound().playPath(answerPlayer_, gameSound(mp3), {}, [this, wav, failed] {
        sound().playPath(answerPlayer_, gameSound(wav), {}, failed);
    });
}

void GameController::playWrongInputAudio()
{
    sound().stop(answerPlayer_);
    Log::write(QStringLiteral("wrong"));
    if (SoundDesk::isReleased(answerPlayer_))
        return;
    playAnswerSound(Audios::tesvinWrongInputAudio(), Audios::tesvinWrongInputAudioWav(),
        [] { Log::write(QStringLiteral("error occurred while playing wrong audio")); });
}

void GameController::showRightWrongDialog(FeedbackPicture picture, bool movesOn)
{
    // A picture still up gives way: only the newest picture's step runs.
    Platform::current().dialogs->showFeedbackPicture(picture);
    // Kept beside the wait for returnFromCover(), which must know whether a picture hidden by
    // another page ends its step or returns to it.
    pictureMovesOn_ = movesOn;
    continuation().after(WaitPoint::gamePicture, pictureMs, [this, movesOn] {
        Platform::current().dialogs->closeFeedbackPicture();
        if (movesOn) {
            nextStepOrScreen();
            return;
        }
        // Reached after a wrong answer only. When the game moves on, beginStep() opens the answers
        // for the next step.
        answersOpen_ = true;
    });
}

void GameController::closePicture()
{
    // Only the wait for a picture is dropped. An instruction that is being waited for stays.
    if (continuation().waitingFor() == WaitPoint::gamePicture)
        continuation().drop();
    Platform::current().dialogs->closeFeedbackPicture();
}

// ---------------------------------------------------------------- the spoken field

void GameController::afterCharacterSoundDelay(Step speak)
{
    // Only the last of a quick run of removed characters is spoken.
    characterSound_ = std::move(speak);
    characterSoundTimer_->start(characterSoundDelayMs);
}

void GameController::playCharacterSoundPressedByUser(const QString& keyCode)
{
    // Every typed character is heard, whole and in the order typed: the desk has each wait for the
    // one before it.
    scheduler().singleShot(characterSoundDelayMs, this, [this, keyCode, typed = typedSounds_] {
        // dropTypedSounds() counts typedSounds_ up. A character typed under number 7 finds 8 after
        // a drop and stays silent.
        if (typed != typedSounds_)
            return;
        keySoundStarts();
        // German has a key table of its own. Every other language, and none at all, uses the
        // common one.
        const auto& names = courseLanguageLower() == QLatin1String("de") ? KeyCodeMappingGerman().keyCodeToKeyNameMap
                                                                         : KeyCodeMapping().keyCodeToKeyNameMap;
        const auto found = names.constFind(keyCode);
        // A code may be absent or stand in the table without a name. Either way nothing is said,
        // but the character is already in the field.
        if (found == names.constEnd() || !found.value()) {
            Log::write(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in game_controller"));
            return;
        }
        const QString keyName = *found.value();
        SoundDesk::TypedCharacter character;
        character.spoken.text = keyName;
        // The first row that matches by character or by symbol supplies the recording. With no
        // match the key's name is spoken without one.
        for (const auto& row : Constants::otherMasterCharactersTableData) {
            if (row.englishCharacter == keyName || row.symbol == keyName) {
                // A blank translation keeps the key's name, so there is still something to speak
                // if the recording fails.
                if (!row.translatedCharacter.trimmed().isEmpty())
                    character.spoken.text = row.translatedCharacter;
                character.recording = row.translatedAudio;
                break;
            }
        }
        character.player = characterPlayer_;
        // An unset folder stays empty. With the support folder in front it would look like a valid
        // place to search.
        character.folder = Audios::characterAudioFilePath().isEmpty() ? QString() : supportFolder() + Audios::characterAudioFilePath();
        character.recordingFailureLog = QStringLiteral("Exception occur in playing character audio in game controller");
        character.spoken.style = SpeechStyle::game;
        character.spoken.characterLocale = true;
        character.spoken.player = characterPlayer_;
        character.spoken.rememberForRepeat = false;
        character.spoken.typed = true;
        sound().sayTyped(std::move(character));
    });
}

void GameController::dropTypedSounds()
{
    // The count cancels characters still in their delay, and stopTyped() those already handed to
    // the desk. Either one alone would let some through.
    ++typedSounds_;
    sound().stopTyped();
}

void GameController::speakCharacter(
    const QString& text, const QString& folder, const QString& recording, const QString& failureLog)
{
    const auto speak = [this, text] {
        // playTextToSpeech() takes this flag and clears it, which gives this one request the
        // character locale.
        isCharacterSoundTts_ = true;
        playTextToSpeech([this] { isCharacterSoundTts_ = false; }, characterPlayer_, text);
    };
    // With no recording named, the text is spoken at once and no failure is logged.
    if (recording.isEmpty() || isNullAudioName(recording)) {
        speak();
        return;
    }
    if (SoundDesk::isReleased(characterPlayer_))
        return;
    const auto speakInstead = [speak, failureLog] {
        Log::write(failureLog);
        speak();
    };
    // An unset folder is handled like a file that will not play: logged, then spoken.
    if (folder.isEmpty())
        speakInstead();
    else
        sound().playFile(characterPlayer_, folder, recording, {}, speakInstead);
}

void GameController::playCharSoundDeletedByEditingKeys(const QString& text)
{
    // What the removal says stands for what was typed and is still to be heard.
    dropTypedSounds();
    sound().stop(characterPlayer_);
    afterCharacterSoundDelay([this, text] {
        const auto [spoken, recording] = SpokenFieldEditing::removedSound(text);
        // The text is copied into the step, because the recording may fail after this function has
        // returned.
        const auto speakInstead = [this, spoken = spoken] {
            SpeechRequest request;
            request.text = spoken;
            request.style = SpeechStyle::game;
            request.characterLocale = true;
            request.pitch = 1.0;
            request.rememberForRepeat = false;
            sound().speak(std::move(request), [this] { isCharacterSoundTts_ = false; });
        };
        // A released player leads to speech here, unlike in speakCharacter(), where it leads to
        // silence.
        if (recording.isEmpty() || SoundDesk::isReleased(characterPlayer_))
            speakInstead();
        else
            sound().playFile(characterPlayer_, Constants::getCharacterAudioFilePath(), recording, {}, speakInstead);
    });
}

void GameController::speakTextAfterCurrentCursorPosition()
{
    const int offset = answerField_.cursorOffset();
    Log::write(QString::number(offset));
    const QString& text = answerField_.text();
    // With "ab c" in the field, offset 2 says "space" and offset 3 says "c". Offset 4 is the end
    // of the text and gives the beep.
    if (offset >= 0 && offset < text.size()) {
        speakTextOnScreenAfterCursor(text.at(offset) == u' ' ? QStringLiteral("space") : QString(text.at(offset)));
        return;
    }
    playBeepSound();
}

void GameController::speakTextOnScreenAfterCursor(const QString& text)
{
    keySoundStarts();
    sound().stop(characterPlayer_);
    // Text and recording come from the same lookup, so the text can stand in for its own recording
    // if that fails.
    const SpokenCharacter spoken = SpokenEditing::forSyllable(text, Constants::otherMasterCharactersTableData);
    speakCharacter(spoken.text, Constants::getCharacterAudioFilePath(), spoken.audio,
        QStringLiteral("Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller"));
}

void GameController::speakTextDueToControlNavigationPressed(const QString& word)
{
    keySoundStarts();
    // A whole word has no recording to try first, so it goes straight to speech.
    sound().speak(SpokenFieldEditing::wordReading(word), [this] { isCharacterSoundTts_ = false; });
}

void GameController::playBeepSound()
{
    // Delayed through the timer so that cancelKeySounds() can still take the beep back before it
    // sounds.
    beepTimer_->start(beepDelayMs);
}

// ---------------------------------------------------------------- speech

void GameController::playTextToSpeech(Step onDone, AudioPlayer* player, const QString& text)
{
    SpeechRequest request;
    request.text = text;
    request.style = SpeechStyle::game;
    // Read and cleared in one go: the character locale applies to this request and does not carry
    // over to the next instruction.
    request.characterLocale = std::exchange(isCharacterSoundTts_, false);
    // Null when an instruction is spoken for sayInstead(), and the character player when it is a
    // character.
    request.player = player;
    request.rememberForRepeat = false;
    request.logged = false;
    if (!text.isEmpty())
        TypedLog::write(QStringLiteral("before speak - ") + text);
    // onDone is handed over with the request. The log line below marks the return of this call,
    // not the end of the speech.
    sound().speak(std::move(request), std::move(onDone));
    if (!text.isEmpty())
        Log::write(QStringLiteral("after speak"));
}
