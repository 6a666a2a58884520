/*
 * Greets the learner on the way into a sub-lesson with a chain of sounds: a start tune, the
 * percentage completed when it is above zero, the instruction and, for some keyboard rows, a hint.
 * The chain ends either by moving on by itself or by showing the start button and asking for
 * Enter. init() reads the sub-lesson from the shared Constants, stores the progress and starts the
 * chain. Each step passes the next one to continuation(), and the sounds go through the screen's
 * one sound desk. Key releases can repeat, skip or leave early, while navigated_ and
 * isNavigationPending keep the screen from being left twice.
 */
#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/use_cases.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// Compared with the trimmed name of the next route; it decides the automatic move on, the ban on
// double presses and the row hint.
const QString keyAcquaintanceRoute = QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE");
// Key codes are the decimal logical key as text, with an S in front while Shift is held: key
// 4294969346 with Shift becomes S4294969346.
const QString f1Code = QStringLiteral("4294969345");
const QString shiftF2Code = QStringLiteral("S4294969346");
const QString f6Code = QStringLiteral("4294969350");
const QString enterCode = QStringLiteral("4294967309");
const QString f10Code = QStringLiteral("4294969354");

} // namespace

// The players belong to the base class's sound desk, so the pointers kept here are never deleted
// by this class.
WelcomeToSublessonScreenController::WelcomeToSublessonScreenController(
    bool startsNewLesson, const UseCases& useCases, QObject* parent)
    : LessonScreenController(useCases, ScreenPart::welcome, parent)
    , startsNewLesson_(startsNewLesson)
    , subLessonStartTunePlayer(sound().createPlayer())
    , instructionPlayer(sound().createPlayer())
    , dubiousInsPlayer(sound().createPlayer())
    , pressEnterPlayer(sound().createPlayer())
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
}

WelcomeToSublessonScreenController::~WelcomeToSublessonScreenController()
{
    // Sounds and waits end first, because their callbacks hold this object. After moveOn() both
    // calls run a second time here, so they must bear repetition.
    disposeAudioObject();
    detachKeyboard();
}

void WelcomeToSublessonScreenController::publish(WelcomeViewState next)
{
    // An equal state emits nothing, so steps that run again on a repeat may publish freely.
    if (next == state_)
        return;
    // Stored before the signal goes out, so a slot that reads the controller sees the new state.
    state_ = std::move(next);
    emit stateChanged(state_);
}

void WelcomeToSublessonScreenController::init()
{
    const int index = Constants::currentSubLessonIndex;
    // An empty list fails here too, since index 0 is not below size 0.
    if (index < 0 || index >= Constants::subLessonList.size()) {
        // Nothing to welcome to: back to the lessons rather than a screen that can never move on.
        Log::write(QStringLiteral("Welcome to sub lesson: no sub lesson at index ") + QString::number(index));
        // Keeps moveOn(), suspendUnderAnotherScreen() and buttonGetFocused() from acting on a
        // screen that is already being left.
        navigated_ = true;
        disposeAudioObject();
        Platform::current().navigator->popUntil(RouteNames::lessonList);
        return;
    }
    valid_ = true;
    // A reference into the shared list; what later steps need is copied into members below.
    const SubLessonTableData& subLesson = Constants::subLessonList.at(index);
    const QString nextRoute = Constants::getNextSublessonScreenName().trimmed();
    const QString title = subLesson.title.toLower();
    // Only a key acquaintance moves on by itself, and not for rows 5 and 6: "Home Row" advances,
    // while "Row 5" waits for Enter.
    autoAdvance_ = nextRoute == keyAcquaintanceRoute && !title.contains(QLatin1String("row 5"))
        && !title.contains(QLatin1String("row 6"));
    // Double presses are still recognised on these routes; only their shortcut is not run.
    doublePressDisabled_ = nextRoute == keyAcquaintanceRoute || nextRoute == QLatin1String("LessonTypeName.HELP")
        || nextRoute == QLatin1String("LessonTypeName.NAVIGATION_ACQUAINTANCE");
    // Marks add up over the sub-lessons of one lesson, so they return to zero only when a new
    // lesson starts.
    if (startsNewLesson_) {
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        Constants::practiceMarksObtained = 0;
        Constants::practiceTotalMarks = 0;
    }
    InputFlags::unblockKeyboard();
    subLessonIns = subLesson.instruction;
    subLessonTitle = subLesson.title;
    Log::write(subLessonTitle + QStringLiteral("*****************"));
    subLessonInsAudio = subLesson.instructionAudio;
    sublessonTypeId = subLesson.lessonTypeId;
    lessonId_ = subLesson.lessonId;
    subLessonServerId_ = subLesson.serverId;

    WelcomeViewState next = state_;
    next.lessonTitle = Constants::currentLessonTitle;
    next.autoAdvance = autoAdvance_;
    publish(next);
    // Both flags are cleared first because setDubiousKeyFeature() only ever raises them.
    showDeleteKeyHint = false;
    showBackslashKeyHint = false;
    setDubiousKeyFeature();

    for (const auto& type : Constants::listOfLessonType) {
        if (type.serverId != sublessonTypeId)
            continue;
        Log::write(QStringLiteral("current lesson is of type ") + type.name);
        const QString name = type.name.trimmed().toLower();
        // The first match wins, so a name with both "practice" and "test" in it counts as
        // practice.
        if (name.contains(QLatin1String("practice")))
            isPracticeType = true;
        else if (Constants::isTestLessonType(name))
            isTestType = true;
        else if (name.contains(QLatin1String("acquaintance")))
            isAcquaintanceType = true;
        else if (name.contains(QLatin1String("help")))
            isHelpType = true;
    }
    saveCurrentUserProgressFromServer();
    playSublessonStartTune();
}

// Adds at most one hint to the instruction, the delete key's row being tried before the
// backslash's. It appends to subLessonIns, so a second call without reloading the instruction
// would add a second hint.
void WelcomeToSublessonScreenController::setDubiousKeyFeature()
{
    WelcomeViewState next = state_;
    if (Constants::getNextSublessonScreenName().trimmed() == keyAcquaintanceRoute) {
        const LocalSfStorage storage;
        const auto deleteRow = storage.getDeleteKeyRowPosition();
        const auto backslashRow = storage.getBackSlashKeyRowPosition();
        dubiousKeyHintIndex = 0;
        const QString title = subLessonTitle.toLower();
        auto choose = [&](const std::optional<int>& row, const QStringList& texts, bool& flag) {
            // With a stored row of 3 the title must contain "row 3". An empty list is turned down
            // here because the at() below needs a valid index.
            if (!row || !title.contains(QStringLiteral("row ") + QString::number(*row)) || texts.isEmpty())
                return false;
            // The same index later picks the recording in playDubiousKeyInstruction(), so the
            // audio and text lists must keep the same order.
            dubiousKeyHintIndex = int(QRandomGenerator::global()->bounded(qsizetype(texts.size())));
            flag = true;
            subLessonIns += QStringLiteral("\n ") + texts.at(dubiousKeyHintIndex);
            return true;
        };
        // The backslash hint is tried only when the delete hint was not chosen, so the two flags
        // are never both set.
        if (!choose(deleteRow, Constants::dubiousKeyDeleteInstructionText, showDeleteKeyHint))
            choose(backslashRow, Constants::dubiousKeyBackslashInstructionText, showBackslashKeyHint);
    }
    next.instructionText = subLessonIns;
    publish(next);
}

void WelcomeToSublessonScreenController::saveCurrentUserProgressFromServer()
{
    const auto language = CommonFunctionUtil::getCurrentCourseLanguage();
    if (isSaving) {
        Log::write(QStringLiteral("Already busy in submitting data on server"));
        return;
    }
    isSaving = true;
    // init() checked only the sub-lesson index; a lesson index out of range gives an empty lesson
    // name instead of a bad access.
    const bool hasLesson
        = Constants::currentLessonIndex >= 0 && Constants::currentLessonIndex < Constants::listOfLessonTableData.size();
    const QDateTime now = QDateTime::currentDateTime();
    UserProgressTableData row {};
    row.lesson_id = lessonId_;
    row.lesson_name = hasLesson ? Constants::listOfLessonTableData.at(Constants::currentLessonIndex).name : QString();
    row.language = language.value_or(QString()).toLower();
    row.status = QStringLiteral("in_progress");
    row.sublesson_id = subLessonServerId_;
    row.lesson_completed = 0;
    row.last_update_at_server = now;
    row.last_update_at_local = now;
    row.speed = 0.0;
    row.accuracy = 0.0;
    row.score = 0.0;
    CommonFunctionUtil(useCases()).saveProgressRow(row, this);
    isSaving = false;
}

// Without onFailed the desk would answer a failure by running onCompleted, so callers with a
// spoken substitute pass their own.
void WelcomeToSublessonScreenController::playFile(AudioPlayer* player, const QString& folder, const QString& fileName,
    std::function<void()> onCompleted, std::function<void()> onFailed)
{
    playPath(player, contentFilePath(folder, fileName), std::move(onCompleted), std::move(onFailed));
}

void WelcomeToSublessonScreenController::playPath(AudioPlayer* player, const std::optional<QString>& path,
    std::function<void()> onCompleted, std::function<void()> onFailed)
{
    // After the players are released neither callback runs, which ends the chain here.
    if (SoundDesk::isReleased(player))
        return;
    sound().playPath(player, path, [this, player, onCompleted = std::move(onCompleted)] {
        // The player is stopped before the next step, which may start a sound of its own.
        // onCompleted is called unchecked, so it must not be empty; a caller with nothing to do
        // passes an empty lambda.
        sound().stop(player);
        onCompleted();
    }, std::move(onFailed));
}

void WelcomeToSublessonScreenController::playSublessonStartTune()
{
    if (!CommonFunctionUtil::getCurrentCourseLanguage())
        return;
    // Key releases are ignored while this is set, so the tune cannot be skipped by Enter.
    isStartTunePlaying = true;
    continuation().afterSound(WaitPoint::startTune,
        [this](const Step& ended) {
            // Both the end of the tune and its failure call ended, so a missing file does not hold
            // up the lesson.
            playFile(subLessonStartTunePlayer, Constants::getSideAudioFilePath(), Constants::subLessonStartSound.trimmed(),
                ended, [ended] {
                    Log::write(QStringLiteral("Exception occur in playing sub lesson start tune ") + Constants::subLessonStartSound);
                    ended();
                });
        },
        [this] {
            isStartTunePlaying = false;
            navigateToNextScreen();
        });
}

// Also publishes the value, so calling it updates the screen.
double WelcomeToSublessonScreenController::getCompletionPercentage()
{
    const double p = CommonFunctionUtil(useCases()).getCurrentLessonProgressInPercentage(lessonId_).toDouble();
    WelcomeViewState next = state_;
    next.completionPercentage = p;
    publish(next);
    return p;
}

// Goes to the next stage of this screen, not to another screen. At 0 percent the instruction
// follows the first delay directly; at 40 the percentage is spoken first and a second delay comes
// before the instruction.
void WelcomeToSublessonScreenController::navigateToNextScreen()
{
    const double p = getCompletionPercentage();
    continuation().after(WaitPoint::percentageDue, percentageDelayMs, [this, p] {
        if (p <= 0) {
            playSublessonInstruction();
            return;
        }
        continuation().afterInstruction(WaitPoint::percentage,
            [this, p](const Step& ended) {
                SpeechRequest percentage;
                percentage.text = CommonFunctionUtil::cleanDouble(p).toString() + QStringLiteral("percent completed");
                percentage.style = SpeechStyle::plain;
                // The words are English whatever the course, so the language is fixed.
                percentage.language = QStringLiteral("en-US");
                percentage.rate = 0.5;
                percentage.volume = 1.0;
                percentage.pitch = 1.0;
                percentage.awaitCompletion = true;
                // Keeps the percentage from becoming the text that the desk would repeat.
                percentage.rememberForRepeat = false;
                percentage.logged = false;
                sound().speak(std::move(percentage), ended);
            },
            [this] {
                continuation().after(WaitPoint::subLessonInstructionDue, afterPercentageDelayMs,
                    [this] { playSublessonInstruction(); });
            });
    });
}

// Serves the first hearing and every repeat. A repeat runs the rest of the chain again as well:
// the hint, if there is one, and the closing step.
void WelcomeToSublessonScreenController::playSublessonInstruction()
{
    if (SoundDesk::isReleased(instructionPlayer))
        return;
    isStartTunePlaying = false;
    continuation().afterInstruction(WaitPoint::subLessonInstruction,
        [this](const Step& ended) {
            // The recording comes first; if it cannot be played, the text is spoken. Either way
            // ended leads on to afterInstruction().
            playFile(instructionPlayer, Constants::getSublessonInstructionsFilePath(), subLessonInsAudio, ended, [this, ended] {
                Log::write(QStringLiteral("Exception accur in playSublessonInstruction in WelcomeToSublessonScreenController ")
                    + subLessonInsAudio);
                playTextToSpeech(ended, nullptr, subLessonIns);
            });
        },
        [this] { afterInstruction(); });
}

void WelcomeToSublessonScreenController::afterInstruction()
{
    if (showDeleteKeyHint || showBackslashKeyHint)
        playDubiousKeyInstruction();
    else
        closingStep();
}

void WelcomeToSublessonScreenController::playDubiousKeyInstruction()
{
    const QStringList& audios
        = showDeleteKeyHint ? Constants::dubiousKeyDeleteInstructionAudio : Constants::dubiousKeyBackslashInstructionAudio;
    const QStringList& texts
        = showDeleteKeyHint ? Constants::dubiousKeyDeleteInstructionText : Constants::dubiousKeyBackslashInstructionText;
    // value() gives an empty string for an index past the end. A missing recording then falls back
    // to the text, and an empty text ends the step at once. Both are copied because the callbacks
    // run later.
    const QString audio = audios.value(dubiousKeyHintIndex);
    const QString text = texts.value(dubiousKeyHintIndex);
    continuation().afterInstruction(WaitPoint::keyRowHint,
        [this, audio, text](const Step& ended) {
            playFile(dubiousInsPlayer, Constants::getDubiousInsAudioFilePath(), audio, ended, [this, ended, text] {
                Log::write(QStringLiteral("Exception accur in playing dubious key ins"));
                playTextToSpeech(ended, nullptr, text);
            });
        },
        [this] {
            sound().stop(dubiousInsPlayer);
            closingStep();
        });
}

void WelcomeToSublessonScreenController::closingStep()
{
    if (autoAdvance_) {
        scheduleMoveOn();
        return;
    }
    WelcomeViewState next = state_;
    // The button also tells the key handler and playOwedRepeat() that everything has been said and
    // the screen waits for Enter.
    next.showStartButton = true;
    publish(next);
    playPressEnterPrompt();
}

void WelcomeToSublessonScreenController::playPressEnterPrompt()
{
    // If the recording fails, the prompt is spoken in the course's language. A course without an
    // entry in the map gives an empty text, which only marks the player completed.
    playPath(pressEnterPlayer, Constants::getAudioPathPressEnterToMoveForward(), [] {}, [this] {
        playTextToSpeech({}, pressEnterPlayer, Constants::pressEnterTextMap.value(Audios::courseLanguage.toUpper()));
    });
}

void WelcomeToSublessonScreenController::scheduleMoveOn()
{
    inputFlags().blockKeyboard();
    // The key handler lifts a keyboard block by itself, so this flag is what stops a second Enter
    // from scheduling another move during the delay.
    isNavigationPending = true;
    continuation().after(WaitPoint::moveOnDue, moveOnDelayMs, [this] { moveOn(); });
}

void WelcomeToSublessonScreenController::moveOn()
{
    if (navigated_)
        return;
    // Set before anything else, so a second call returns at once.
    navigated_ = true;
    isNavigationPending = false;
    disposeAudioObject();
    detachKeyboard();
    // Undoes the block from scheduleMoveOn(), since the flag is shared and would otherwise still
    // be set on the next screen.
    InputFlags::unblockKeyboard();
    const QString name = Constants::getNextSublessonScreenName();
    Log::write(name);
    Platform::current().navigator->replace(name);
}

void WelcomeToSublessonScreenController::playTextToSpeech(
    std::function<void()> onDone, AudioPlayer* player, const QString& text)
{
    // The word "null" counts as no text. The step still completes, so a chain waiting on onDone
    // goes on. Here onDone runs before the player is marked completed, the reverse of what speak()
    // does.
    if (text.isEmpty() || text == QLatin1String("null")) {
        Log::write(QStringLiteral("Given text in play to speech function is empty"));
        sound().stopSpeech();
        if (onDone)
            onDone();
        // The instruction and hint calls pass a null player, so isReleased() has to answer true
        // for null.
        if (!SoundDesk::isReleased(player))
            player->markCompleted();
        return;
    }
    SpeechRequest request;
    request.text = text;
    request.style = SpeechStyle::plain;
    request.player = player;
    sound().speak(std::move(request), std::move(onDone));
}

bool WelcomeToSublessonScreenController::onKeyPressedByUser(const KeyEvent& event)
{
    // A release whose press went elsewhere (Enter that chose the lesson) is no key of this screen:
    // it would open the lesson before its instruction was heard.
    const bool pressSeen = keysDown_.take(event);
    // A new press makes releases count again after a Shift combination or a return from another
    // screen.
    if (event.isDown())
        ignoreNextKeyUp = false;
    // Keys act on release, and only when the press was seen here and init() found a sub-lesson.
    if (!event.isUp() || ignoreNextKeyUp || !valid_ || !pressSeen)
        return true;
    if (InputFlags::isKeyboardBlocked()) {
        Log::write(QStringLiteral("Keyboard is Blocked !!"));
        InputFlags::unblockKeyboard();
    }
    if (isStartTunePlaying || isNavigationPending)
        return true;
    QString code = QString::number(event.logicalKey);
    if (event.shift) {
        code.prepend(QLatin1Char('S'));
        // After Shift with a key, the next release is usually Shift's own; it is ignored until
        // another key goes down.
        ignoreNextKeyUp = true;
    }
    if (code == f1Code && !InputFlags::isEvaluationRunning() && !autoAdvance_) {
        migrateToShowHelpKeys();
        return true;
    }
    // A screen that moves on by itself obeys none of these keys; only the double press below is
    // left.
    if (!autoAdvance_) {
        if (code == shiftF2Code) {
            // A sub-lesson of the test type cannot be skipped.
            if (isPracticeType || isAcquaintanceType || isHelpType)
                shortcutFor(code).skipCurrentSublesson(this, [this](const QObject*) { Constants::moveToNextLesson(useCases()); });
        } else if (code == f6Code) {
            repeatLastPlayedAudio();
        } else if (code == enterCode) {
            // Enter works at any point after the start tune, even before the start button shows.
            scheduleMoveOn();
        } else if (code == f10Code) {
            shortcutFor(code).onShortCutKeyPressedByUser();
            // Returning here keeps F10 out of the double-press recogniser, as F1 is above.
            return true;
        } else if (state_.showStartButton && !sound().isSounding()) {
            // A key with no meaning here once all is said: the learner hears what the screen waits for.
            playPressEnterPrompt();
        }
    }
    // Fed even where double presses are disabled; the ban applies only to acting on the result.
    const auto doubled = doublePress_.keyReleased(code);
    // The recogniser has logged the double press.
    if (doubled && !doublePressDisabled_)
        shortcutFor(*doubled).onShortCutKeyPressedByUser();
    return true;
}

void WelcomeToSublessonScreenController::migrateToShowHelpKeys()
{
    // What was playing when the help keys opened goes on with the keys; nothing is repeated. At
    // START the prompt they cut is heard again: the learner is back to a screen that waits for Enter.
    visitHelpKeys([this] { doublePress_.reset(); }, reattachAfterHelpKeysMs, reattachAfterHelpKeysMs);
}

void WelcomeToSublessonScreenController::playOwedRepeat(bool)
{
    repeatHeard();
    goOn([this] {
        if (state_.showStartButton)
            playPressEnterPrompt();
    });
}

// Always goes back to the sub-lesson's instruction, whatever was heard last, and not to the desk's
// remembered sound.
void WelcomeToSublessonScreenController::repeatLastPlayedAudio()
{
    playSublessonInstruction();
}

bool WelcomeToSublessonScreenController::suspendUnderAnotherScreen()
{
    // A screen that is already leaving refuses to be suspended, so its pending move stays in
    // place.
    if (isNavigationPending || navigated_)
        return false;
    stopCurrentPlayingAudio();
    detachKeyboard();
    return true;
}

void WelcomeToSublessonScreenController::resumeAfterAnotherScreen()
{
    // The key that closed the other screen may be released only now; that release must not act
    // here.
    ignoreNextKeyUp = true;
    onResumeAfterGettingFocusAgain();
}

void WelcomeToSublessonScreenController::onResumeAfterGettingFocusAgain()
{
    attachKeyboard();
    goOn([this] { repeatLastPlayedAudio(); });
}

void WelcomeToSublessonScreenController::buttonGetFocused(bool hasFocus)
{
    if (!hasFocus || !valid_ || navigated_)
        return;
    // Stopping a player drops its follow-up, so an instruction cut here does not go on to the hint
    // or closing step behind the prompt.
    sound().stop(instructionPlayer);
    sound().stop(pressEnterPlayer);
    playPressEnterPrompt();
}

// Holds the chain rather than ending it: the players are not released and the wait is kept, unlike
// in disposeAudioObject(). Forgetting the held keys means that a key pressed before the cover and
// released after it does nothing.
void WelcomeToSublessonScreenController::stopCurrentPlayingAudio()
{
    // Covered: nothing of this screen sounds, and what it waited for goes on at the return.
    keysDown_.clear();
    cancelDelayedSteps();
    continuation().suspend();
    sound().suspend();
}

// Final for this controller: the waits are dropped and the players released, so playPath() does
// nothing afterwards.
void WelcomeToSublessonScreenController::disposeAudioObject()
{
    // The start tune goes too: nothing of this screen sounds after it has gone.
    cancelDelayedSteps();
    continuation().drop();
    sound().releaseAll();
}
