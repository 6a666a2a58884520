#pragma once

#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/keys_pressed_here.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include <QString>

#include <functional>
#include <optional>

class AudioPlayer;

// What the welcome screen draws.
struct WelcomeViewState {
    QString lessonTitle;
    QString instructionText;
    double completionPercentage = 0;
    bool showStartButton = false;
    bool autoAdvance = false;

    bool operator==(const WelcomeViewState&) const = default;
};

// The start of every sub-lesson: writes the "in_progress" row, plays the start tune, speaks how much
// of the lesson is done, plays the instruction (and a Delete/Backslash row hint), then moves on by
// itself or waits for Enter; it replaces its screen by the lesson screen of the sub-lesson's type.
class WelcomeToSublessonScreenController final : public LessonScreenController {
    Q_OBJECT
public:
    static constexpr int percentageDelayMs = 300;
    static constexpr int afterPercentageDelayMs = 100;
    static constexpr int moveOnDelayMs = 500;
    static constexpr int reattachAfterHelpKeysMs = 2000;
    // The new contact request that F5 opens.
    static inline const QString& contactScreenName = RouteNames::contactDolmet;

    // The shared fields saying which of the two hints was chosen.
    static inline int dubiousKeyHintIndex = 0;
    static inline bool showDeleteKeyHint = false;
    static inline bool showBackslashKeyHint = false;

    WelcomeToSublessonScreenController(bool startsNewLesson, const UseCases& useCases, QObject* parent = nullptr);
    ~WelcomeToSublessonScreenController() override;

    void init();
    const WelcomeViewState& state() const { return state_; }
    bool autoAdvance() const { return autoAdvance_; }
    bool doublePressDisabled() const { return doublePressDisabled_; }

    // Another screen opens over this one (the contact form): nothing of the welcome sounds or
    // waits to under it. Not while the lesson is opening: that would replace the other screen.
    bool suspendUnderAnotherScreen();
    // That screen has closed: the keys come back (the release of the key that closed it, Enter on
    // its button, is no key of this screen's) and the instruction is heard again.
    void resumeAfterAnotherScreen();
    // Every key event of the screen; answers that it is handled.
    bool onKeyPressedByUser(const KeyEvent& event);
    void repeatLastPlayedAudio();
    void stopCurrentPlayingAudio() override;
    void disposeAudioObject() override;
    void onResumeAfterGettingFocusAgain() override;
    // The START button got the keyboard focus: the press-Enter prompt, in place of what was playing.
    void buttonGetFocused(bool hasFocus);

signals:
    void stateChanged(const WelcomeViewState& state);

private:
    void publish(WelcomeViewState next);
    void setDubiousKeyFeature();
    void saveCurrentUserProgressFromServer();
    void playSublessonStartTune();
    void navigateToNextScreen();
    double getCompletionPercentage();
    void playSublessonInstruction();
    void afterInstruction();
    void playDubiousKeyInstruction();
    void closingStep();
    void playPressEnterPrompt();
    void scheduleMoveOn();
    void moveOn();
    void migrateToShowHelpKeys();
    // Back from the help keys: what was playing goes on, at START the prompt again. No key of this
    // screen cuts a sound, so what it repeats is settled as it starts, whatever is under way.
    void playOwedRepeat(bool afterAKey) override;
    bool isBusyForRepeat() override { return false; }
    void playTextToSpeech(std::function<void()> onDone, AudioPlayer* player, const QString& text);
    // Plays a content file, or a path; onCompleted runs at its completion, the player stopped.
    // onFailed answers a sound that cannot be played, at once or when the player finds it out;
    // once the screen's sound has been let go nothing plays and nothing answers.
    void playFile(AudioPlayer* player, const QString& folder, const QString& fileName, std::function<void()> onCompleted,
        std::function<void()> onFailed);
    void playPath(AudioPlayer* player, const std::optional<QString>& path, std::function<void()> onCompleted,
        std::function<void()> onFailed);

    bool startsNewLesson_;
    WelcomeViewState state_;
    QString subLessonIns;
    QString subLessonTitle;
    QString subLessonInsAudio;
    QString sublessonTypeId;
    QString lessonId_;
    QString subLessonServerId_;
    bool valid_ = false;
    bool autoAdvance_ = false;
    bool doublePressDisabled_ = false;
    bool isPracticeType = false;
    bool isTestType = false;
    bool isAcquaintanceType = false;
    bool isHelpType = false;
    bool isStartTunePlaying = false;
    bool isNavigationPending = false;
    bool isSaving = false;
    bool ignoreNextKeyUp = false;
    bool navigated_ = false;
    AudioPlayer* subLessonStartTunePlayer;
    AudioPlayer* instructionPlayer;
    AudioPlayer* dubiousInsPlayer;
    AudioPlayer* pressEnterPlayer;
    KeysPressedHere keysDown_;
    DoublePressRecognizer doublePress_;
};
