#include "home/presentation/logic/game_summary_screen_controller/game_summary_screen_controller.h"

#include "core/platform/audio_player.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/input_flags.h"
#include "core/util/key_code.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"

namespace {

const QString f2Code = QString::number(LogicalKeys::function(2));
const QString f6Code = QString::number(LogicalKeys::function(6));
const QString enterCode = QString::number(LogicalKeys::enter);

// A recording in one of the result's folders (relative to the support folder).
std::optional<QString> summaryFile(const QString& relativeFolder, const QString& fileName)
{
    if (relativeFolder.isEmpty())
        return std::nullopt;
    return contentFilePath(Platform::current().folders->applicationSupport() + relativeFolder, fileName);
}

} // namespace

void gradeGameScore(ScoreModel& score)
{
    if (score.totalScore > 0) {
        score.gameScoreAnalysis();
        return;
    }
    // Graded as nothing right out of one, so no total of 0 is divided by.
    ScoreModel nothing = score;
    nothing.score = 0;
    nothing.totalScore = 1;
    nothing.gameScoreAnalysis();
    nothing.score = score.score;
    nothing.totalScore = score.totalScore;
    score = nothing;
}

GameSummaryScreenController::GameSummaryScreenController(GameType gameType, const QString& gameId,
    const QString& gameName, const QString& gameNumber, ScoreModel scoreModel, const UseCases& useCases, QObject* parent)
    : LessonScreenController(useCases, ScreenPart::gameSummary, parent)
    , gameType_(gameType)
    , gameId_(gameId)
    , gameName_(gameName)
    , gameNumber_(gameNumber)
    , scoreModel_(std::move(scoreModel))
    , messagePlayer_(sound().createPlayer())
    , sideAudioPlayer_(sound().createPlayer())
    , recognizer_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
    KeyboardHub& keyboard = *Platform::current().keyboard;
    startKeyboardListener = [this, &keyboard] {
        keyboard.removeHandler(this);
        keyboard.addHandler(this, [this](const KeyEvent& event) { return onKey(event); });
    };
    stopKeyboardListener = [this, &keyboard] { keyboard.removeHandler(this); };
}

GameSummaryScreenController::~GameSummaryScreenController()
{
    detachKeyboard();
    disposeAudioObjects();
}

void GameSummaryScreenController::init()
{
    attachKeyboard();
}

void GameSummaryScreenController::loadSummary()
{
    if (graded_)
        return;
    graded_ = true;
    Log::write(QStringLiteral("load summary called"));
    gradeGameScore(scoreModel_);
    testScoreString_ = QStringLiteral("Test Score : ") + scoreModel_.scoreResult;
    GameSummaryViewState next;
    next.loaded = true;
    // A verdict whose lists are empty is no verdict: no way on either, Enter plays the game again.
    next.failed = scoreModel_.resultSound.isEmpty() || scoreModel_.resultMessage.isEmpty()
        || scoreModel_.resultMessageAudio.isEmpty();
    if (next.failed) {
        Log::write(QStringLiteral("Exception occur in loadSummary: the verdict has no sound or message"));
        scoreModel_.isGoodScore = false;
        scoreModel_.isAverageScore = false;
    }
    next.percentage = scoreModel_.percentage;
    next.testScoreString = testScoreString_;
    next.message = scoreModel_.resultMessage;
    if (next != viewState_) {
        viewState_ = next;
        emit viewStateChanged();
    }
}

// ---------------------------------------------------------------- the spoken result

void GameSummaryScreenController::playAudios()
{
    if (viewState_.failed) {
        resultHeard_ = true;
        return;
    }
    if (messageSpeaking_)
        sound().stopSpeech();
    sound().stop(sideAudioPlayer_);
    sound().stop(messagePlayer_);
    startStep(DelayedStep::scoreDue, firstWordDelayMs, [this] { playTestScoreAudio(true); });
}

void GameSummaryScreenController::playTestScoreAudio(bool thenSideAudio)
{
    sound().stopSpeech();
    messageSpeaking_ = false;
    SpeechRequest score;
    score.text = testScoreString_;
    score.style = SpeechStyle::plain;
    score.language = QStringLiteral("en-US");
    score.rememberForRepeat = false;
    scoreSpeaking_ = true;
    sound().speak(std::move(score), [this, thenSideAudio] {
        scoreSpeaking_ = false;
        if (thenSideAudio)
            playSideAudio();
        else if (messageAfterScore_)
            playMessageAudio();
    });
}

void GameSummaryScreenController::playSideAudio()
{
    if (SoundDesk::isReleased(sideAudioPlayer_))
        return;
    sound().stop(sideAudioPlayer_);
    sound().playPath(sideAudioPlayer_, summaryFile(Audios::soundConfigurationAudiosPath(), scoreModel_.resultSound),
        [this] { playMessageAudio(); }, [this] {
            Log::write(QStringLiteral("error in playing side audio in game summary"));
            playMessageAudio();
        });
}

void GameSummaryScreenController::playMessageAudio()
{
    messageAfterScore_ = false;
    if (SoundDesk::isReleased(messagePlayer_))
        return;
    sound().stop(messagePlayer_);
    sound().playPath(messagePlayer_, summaryFile(Audios::messageInstructionAudiosPath(), scoreModel_.resultMessageAudio),
        [this] { resultHeard_ = true; }, [this] {
            Log::write(QStringLiteral("error in playing message audio in game summary"));
            speakMessage();
        });
}

void GameSummaryScreenController::speakMessage()
{
    if (messageSpeaking_)
        sound().stopSpeech();
    SpeechRequest message;
    message.text = scoreModel_.resultMessage;
    message.style = SpeechStyle::plain;
    message.rememberForRepeat = false;
    messageSpeaking_ = true;
    sound().speak(std::move(message), [this] {
        messageSpeaking_ = false;
        resultHeard_ = true;
    });
}

void GameSummaryScreenController::stopAudios()
{
    // The score speech is left to finish (and to go on with the verdict when it was the whole result).
    cancelStep(DelayedStep::scoreDue);
    if (std::exchange(messageSpeaking_, false))
        sound().stopSpeech();
    sound().stop(sideAudioPlayer_);
    sound().stop(messagePlayer_);
}

void GameSummaryScreenController::disposeAudioObjects()
{
    cancelDelayedSteps();
    messageSpeaking_ = false;
    sound().releaseAll();
}

void GameSummaryScreenController::onResumeAfterGettingFocusAgain()
{
    sound().resume();
    attachKeyboard();
    playAudios();
}

// ---------------------------------------------------------------- keys

bool GameSummaryScreenController::onKey(const KeyEvent& event)
{
    const bool pressSeen = keysDown_.take(event);
    if (event.isDown())
        ignoreNextKeyUp_ = false;
    // A release whose press went to the game (Enter on its last step) is no answer here: the result
    // would be skipped before it is heard.
    if (!event.isUp() || !pressSeen)
        return true;
    // After Shift with a key, Shift's own release is no key; a key rolled over Shift is one.
    if (ignoreNextKeyUp_ && LogicalKeys::isModifier(event.logicalKey))
        return true;
    if (InputFlags::isKeyboardBlocked())
        Log::write(QStringLiteral("Keyboard is Blocked !!"));
    const QString code = KeyCode::fromLogicalKey(event, KeyCode::Modifiers::ShiftOnly);
    if (event.shift && !LogicalKeys::isModifier(event.logicalKey))
        ignoreNextKeyUp_ = true;
    pressedKeyCode_ = code;

    // A key with no action of its own here is answered by the screen's line.
    bool acted = true;
    if (LogicalKeys::isModifier(event.logicalKey)) {
        // No key of their own: they go with another key, and Control alone quiets a screen reader.
    } else if (code == f6Code) {
        // The score is heard to its end first: cut, it would never be heard. The message follows it.
        if (isStepPending(DelayedStep::scoreDue) || scoreSpeaking_) {
            messageAfterScore_ = true;
        } else {
            stopAudios();
            playMessageAudio();
        }
    } else if (code == f2Code) {
        // The score alone, once the whole result has been heard; before, the rest follows it.
        stopAudios();
        playTestScoreAudio(!resultHeard_);
    } else if (code == enterCode) {
        detachKeyboard();
        disposeAudioObjects();
        if (scoreModel_.isGoodScore || scoreModel_.isAverageScore)
            Constants::moveToNextLesson(useCases());
        else
            repeatGame();
    } else if (code == ShortcutKeyImplementation::f9KeyCode) {
        detachKeyboard();
        disposeAudioObjects();
        repeatGame();
    } else if (code == ShortcutKeyImplementation::f10KeyCode) {
        // Not from a game that was itself started from the games list.
        if (!shortcutFor(code).onShortCutKeyPressedByUser())
            sayScreensLine();
        return true;
    } else {
        acted = false;
    }
    const std::optional<QString> doubled = recognizer_.keyReleased(*pressedKeyCode_);
    if (doubled && shortcutFor(*doubled).onShortCutKeyPressedByUser())
        return true;
    if (!acted)
        sayScreensLine();
    return true;
}

void GameSummaryScreenController::sayScreensLine()
{
    // While the result is still to be heard, it is the answer.
    if (!viewState_.loaded || sound().isSounding() || isStepPending(DelayedStep::scoreDue))
        return;
    if (!viewState_.failed) {
        playTestScoreAudio(false);
        return;
    }
    SpeechRequest shown;
    shown.text = gradingFailedText;
    shown.style = SpeechStyle::plain;
    shown.language = QStringLiteral("en-US");
    shown.rememberForRepeat = false;
    sound().speak(std::move(shown));
}

void GameSummaryScreenController::repeatGame()
{
    Platform::current().navigator->replace(Routes::game(gameType_, gameId_, gameName_, gameNumber_));
}
