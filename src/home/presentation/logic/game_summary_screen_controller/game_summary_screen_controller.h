#pragma once

#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/enum_values.h"
#include "core/util/keys_pressed_here.h"
#include "home/data/model/othermaster_data_model/score_model.h"
#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include <QString>

#include <optional>

class AudioPlayer;

// What the game result screen draws.
struct GameSummaryViewState {
    bool loaded = false;
    // The verdict had no sound, message or recording name: the screen says so and stays silent.
    bool failed = false;
    double percentage = 0;
    QString testScoreString;
    QString message;

    bool operator==(const GameSummaryViewState&) const = default;
};

// The result of a game run: grades the score, speaks it ("Test Score : " and the verdict), plays
// the verdict's sound and its message (spoken when it has no recording), and answers the keys:
// Enter goes on to the next lesson after a good or average result and plays the game again after a
// bad one, F9 plays it again, F6 repeats the message, F2 the score (and, until the whole result
// has been heard, the rest after it), F10 opens the games list, and F4, F8 and F11 pressed twice
// are the shortcut keys. No key is met with silence: any other key (Tab, Escape, a letter, the
// first of a double press, F10 where no list opens) says the score once the result has been said,
// or, when the grading failed, what the screen shows instead.
class GameSummaryScreenController final : public LessonScreenController {
    Q_OBJECT
public:
    static constexpr int firstWordDelayMs = 1000;
    // Shown, and said to a key, in place of a result that could not be graded.
    static inline const QString gradingFailedText = QStringLiteral("Error occurred while fetching the data! ");

    GameSummaryScreenController(GameType gameType, const QString& gameId, const QString& gameName,
        const QString& gameNumber, ScoreModel scoreModel, const UseCases& useCases, QObject* parent = nullptr);
    ~GameSummaryScreenController() override;

    // The keys from now on.
    void init();
    // Grades the score once: the verdict, its sound and message, the score text.
    void loadSummary();
    // The whole spoken result: after 1 s the score, then the verdict's sound, then the message
    // (nothing when the grading failed).
    void playAudios();
    void playTestScoreAudio(bool thenSideAudio);
    void playSideAudio();
    void playMessageAudio();
    void stopAudios();
    void disposeAudioObjects();
    bool onKey(const KeyEvent& event);
    // Replaces this screen by a new run of the same game.
    void repeatGame();

    // What the shortcut keys call.
    void disposeAudioObject() override { disposeAudioObjects(); }
    // Covered: nothing of the result sounds, the score's follow-ups included, until it is back.
    void stopCurrentPlayingAudio() override
    {
        keysDown_.clear();
        stopAudios();
        sound().suspend();
    }
    void onResumeAfterGettingFocusAgain() override;

    const GameSummaryViewState& viewState() const { return viewState_; }
    const ScoreModel& scoreModel() const { return scoreModel_; }
    const QString& testScoreString() const { return testScoreString_; }

signals:
    void viewStateChanged();

private:
    void speakMessage();
    // The answer to a key that has no action here.
    void sayScreensLine();

    const GameType gameType_;
    const QString gameId_;
    const QString gameName_;
    const QString gameNumber_;
    ScoreModel scoreModel_;
    AudioPlayer* messagePlayer_;
    AudioPlayer* sideAudioPlayer_;
    QString testScoreString_;
    GameSummaryViewState viewState_;
    bool graded_ = false;
    // The speech now under way is the message (F6 stops it; it leaves the score speech be).
    bool messageSpeaking_ = false;
    // The score is being spoken; F6 meanwhile, or before the score is due, asks for the message
    // after it.
    bool scoreSpeaking_ = false;
    bool messageAfterScore_ = false;
    // The whole result (the score, the verdict's sound, the message) has been heard once.
    bool resultHeard_ = false;
    bool ignoreNextKeyUp_ = false;
    KeysPressedHere keysDown_;
    std::optional<QString> pressedKeyCode_;
    DoublePressRecognizer recognizer_;
};

// Grades a game's score. A game without steps has nothing answered: 0 %, a bad score.
void gradeGameScore(ScoreModel& score);
