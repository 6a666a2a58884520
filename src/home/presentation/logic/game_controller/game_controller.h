#pragma once

#include "core/database/tables/other_master_games_game_instruction_table.h"
#include "core/database/tables/other_master_games_levels_steps_table.h"
#include "core/database/tables/other_master_games_levels_table.h"
#include "core/platform/dialogs.h"
#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/enum_values.h"
#include "core/util/keys_pressed_here.h"
#include "home/data/model/othermaster_data_model/score_model.h"
#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/logic/components/spoken_field_editing.h"
#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Animation;
class AnimationFactory;
class AudioPlayer;
class Timer;

// What tells one game from another, given as data.
struct GameTraits {
    // How a step runs out of time: when the clock sound has played to its end, or when the text has
    // fallen for fallDurationMs.
    enum class TimeLimit { clockSound, fallingText };

    TimeLimit timeLimit = TimeLimit::clockSound;
    // The blanks and "&" of the expected input and the blanks of the answer do not count (the
    // character games).
    bool blanksDoNotCount = false;
    // Any part of the expected input is right, down to one letter (the word puzzle).
    bool anyPartIsRight = false;

    static GameTraits of(GameType type);
};

// What a game screen draws.
struct GameViewState {
    enum class Data { loading, failed, loaded };

    Data data = Data::loading;
    // The game has instructions (without them the screen says that it has no data).
    bool hasInstructions = false;
    bool instructionPhase = true;
    int instructionIndex = 0;
    int stepIndex = 0;
    // The instruction shown: its text followed by " \n ", nothing for the text "null".
    QString instructionText;
    // The text of the step shown (the falling text of the falling game).
    QString stepText;

    bool operator==(const GameViewState&) const = default;
};

// The engine of the four typing games: it speaks the game's instructions one after the other,
// waits on START, then runs every step of every level against its time limit. The learner types
// the answer into a read-only field by ear, Enter judges it; a right answer or the time-up shows
// its picture for a second and moves on, a wrong one keeps the step. After the last step the
// result screen takes the game's place with the score.
//
// What the game says waits on the screen's continuation, on one voice (the clock ticks under it):
// an instruction, the prompt at START, a step's instruction, the picture. A key either acts (Enter,
// the editing keys, F3, F5, F10, the double presses) or changes nothing: a key without a meaning
// here cuts nothing. What the learner asks for again (F3, F5, the return from a list) is owed
// until heard; in the instruction phase whatever a key's sound cuts is owed as well, since the
// instructions and the prompt are all there is to hear. While a picture is up, typing and Enter
// wait for it; the commands act. Every continuation is the engine's: the step's clock and fall
// count only for the step that started them, and destroying the engine ends everything it
// started.
class GameController final : public LessonScreenController {
    Q_OBJECT
public:
    static constexpr int fallDurationMs = 22000;
    static constexpr int pictureMs = 1000;
    // How long after a key's sound cut what is owed it comes again (once the game is quiet).
    static constexpr int repeatAfterKeyMs = 1000;
    static constexpr int characterSoundDelayMs = 300;
    static constexpr int beepDelayMs = 300;

    // animations makes the fall of the falling game (the screen's clock, or a test's).
    GameController(const UseCases& useCases, GameType gameType, const QString& gameId, const QString& gameName,
        const QString& gameNumber, AnimationFactory& animations, QObject* parent = nullptr);
    ~GameController() override;

    // Loads the instructions, levels and steps once and plays the first instruction. False when a
    // read failed (the screen says so).
    bool fetchGameDetails();
    // After the screen's first frame: the course language and the keys.
    void init();

    // The START button got the focus: the prompt again, when START is where the game stands and
    // nothing is being said (the instructions lead to START and prompt there by themselves).
    void onStartButtonFocus();
    // START pressed, or Enter released in the instruction phase.
    void startGame();
    // The hardware keyboard's handler; every event counts as handled.
    bool onKey(const KeyEvent& event);
    // A tap outside the answer field gives it the focus back.
    void onTapOutside() { answerField_.requestFocus(); }
    // F5 in the step phase or F9 twice: back to the instructions with the score at 0.
    void restartCurrentGame();
    // Everything stops and is let go: the keys, the fall, the players and the speech.
    void disposeVariables();
    // What the shortcut keys call.
    void disposeAudioObject() override {}
    // Covered by a list: nothing sounds, and what the game waited for waits for the return.
    void stopCurrentPlayingAudio() override;
    // Back from the list: the instruction phase plays its current instruction again, a step starts
    // again with its full time (after a right answer or a time-up, the next step); owed until heard.
    void onResumeAfterGettingFocusAgain() override;
    void stopAudios();

    // The spoken stand-in for a recording: the games' speech routine on behalf of the player.
    void playTextToSpeech(Step onDone, AudioPlayer* player, const QString& text);

    const GameViewState& viewState() const { return viewState_; }
    GameType gameType() const { return gameType_; }
    const GameTraits& traits() const { return traits_; }
    // The title: number, ". ", name.
    QString title() const { return gameNumber_ + QStringLiteral(". ") + gameName_; }
    const ScoreModel& scoreModel() const { return scoreModel_; }
    AnswerFieldModel& answerField() { return answerField_; }
    // The fall of the falling game's text; none for the other games.
    Animation* animation() const { return animation_.get(); }
    const QList<OtherMasterGamesGameInstructionTableData>& instructionList() const { return instructionList_; }
    const QList<OtherMasterGamesLevelsStepsTableData>& stepList() const { return stepList_; }
    int savedCursorOffset() const { return editing_.savedCursorOffset(); }
    bool isEvaluationArmed() const { return recognizer_.isEvaluationArmed(); }
    // Typing and Enter act (not while a picture is up).
    bool takesAnswers() const { return answersOpen_; }
    // The instructions have led to START: the prompt is what the game says there.
    bool isAtStart() const { return viewState_.instructionPhase && atStart_; }

signals:
    void viewStateChanged();
    // The START button is to take the focus, or to give it away.
    void startButtonFocusRequested();
    void startButtonFocusCleared();

private:
    void publish(GameViewState next);
    void publishIndices();
    void attachKeys();
    void detachKeys();

    // The instructions.
    void playInstruction(int index);
    void playInstructionAudio(const QString& fileName, const QString& text, const Step& ended);
    void playGameSound(const QString& fileName, const Step& ended);
    void goToNextInstruction();
    void gameInstructionChange();
    void replayInstructions();
    void reachStart();
    void playPressEnterPrompt();

    // The steps.
    void startStepTime();
    void stopStepTime();
    void beginStep(int index);
    void playStepInstruction(bool withClock);
    void playGameStepAudio(const QString& fileName, const QString& text, const Step& ended);
    void startClock();
    void gameStepChange();
    void nextStepOrScreen();
    void timeUp();
    void finishGame();
    void askStepAgain();

    // The owed repeat and the return from a list.
    void playOwedRepeat(bool afterAKey) override;
    void returnFromCover();
    // A key's own sound starts (a beep, a character read or typed, a word): it may cut what the
    // game was saying.
    void keySoundStarts();

    // Answers.
    void judgeAnswer();
    void emptyAnswer();
    void playRightInputAudio();
    void playWrongInputAudio();
    void playAnswerSound(const QString& mp3, const QString& wav, Step failed);
    // movesOn: the picture closes onto the next step (or the result), else onto the same step.
    void showRightWrongDialog(FeedbackPicture picture, bool movesOn);
    void closePicture();
    void onReleaseWhilePictureUp(const QString& code);
    void onDoublePress(const QString& code);

    // The spoken field.
    void typeCharacter(const KeyEvent& event);
    void playCharacterSoundPressedByUser(const QString& keyCode);
    void playCharSoundDeletedByEditingKeys(const QString& text);
    void speakTextAfterCurrentCursorPosition();
    void speakTextOnScreenAfterCursor(const QString& text);
    void speakTextDueToControlNavigationPressed(const QString& word);
    void playBeepSound();
    void speakCharacter(const QString& text, const QString& folder, const QString& recording, const QString& failureLog);
    void afterCharacterSoundDelay(Step speak);
    // The typed characters still to be heard, those whose delay runs included, are not.
    void dropTypedSounds();
    void cancelKeySounds();
    // The spoken stand-in for an instruction, the prompt or a step: ended follows its end (at once
    // for nothing to say).
    void sayInstead(const QString& text, const Step& ended);

    std::optional<QString> courseLanguageLower() const;

    const GameType gameType_;
    const GameTraits traits_;
    const QString gameId_;
    const QString gameName_;
    const QString gameNumber_;
    ScoreModel scoreModel_;
    int currentInstructionIndex_ = 0;
    int currentStepIndex_ = 0;

    AudioPlayer* instructionPlayer_;
    AudioPlayer* stepPlayer_;
    AudioPlayer* clockPlayer_;
    AudioPlayer* timeUpPlayer_;
    AudioPlayer* answerPlayer_;
    AudioPlayer* pressEnterPlayer_;
    AudioPlayer* characterPlayer_;
    AudioPlayer* beepPlayer_;

    QList<OtherMasterGamesGameInstructionTableData> instructionList_;
    QList<OtherMasterGamesLevelsTableData> levelList_;
    QList<OtherMasterGamesLevelsStepsTableData> stepList_;
    bool loaded_ = false;

    std::unique_ptr<Animation> animation_;
    AnswerFieldModel answerField_;
    SpokenFieldEditing editing_;
    std::optional<QString> courseLanguage_;
    GameViewState viewState_;
    bool isCharacterSoundTts_ = false;

    std::optional<QString> pressedKeyCode_;
    bool ignoreNextKeyUp_ = false;
    KeysPressedHere keysDown_;
    DoublePressRecognizer recognizer_;
    std::unique_ptr<Timer> characterSoundTimer_;
    Step characterSound_;
    // Raised when the typed characters still to be heard are dropped.
    quint64 typedSounds_ = 0;
    std::unique_ptr<Timer> beepTimer_;

    // The step whose time runs: raised whenever a step starts or the game stops, so that a clock or
    // a fall that belongs to an earlier step never ends a later one.
    quint64 stepGeneration_ = 0;
    quint64 fallOfStep_ = 0;
    // The instructions have led to START.
    bool atStart_ = false;
    // Typing and Enter act; false while a picture is up.
    bool answersOpen_ = true;
    // The picture up closes onto the next step.
    bool pictureMovesOn_ = false;
    bool disposed_ = false;
};
