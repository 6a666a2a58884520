#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/key_event.h"
#include "core/platform/speech_engine.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/shortcut_key_implementation.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct UseCases;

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
class WelcomeToSublessonScreenController final : public QObject {
    Q_OBJECT
public:
    static constexpr int percentageDelayMs = 300;
    static constexpr int afterPercentageDelayMs = 100;
    static constexpr int moveOnDelayMs = 500;
    static constexpr int reattachAfterHelpKeysMs = 2000;
    static inline const QString contactScreenName = QStringLiteral("ContactDolmetScreen");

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

    // Given by the screen: attach and detach its keyboard handler.
    std::function<void()> startKeyboardListener;
    std::function<void()> stopKeyboardListener;

    // Every key event of the screen; answers that it is handled.
    bool onKeyPressedByUser(const KeyEvent& event);
    void repeatLastPlayedAudio();
    void stopCurrentPlayingAudio();
    void disposeAudioObject();
    void onResumeAfterGettingFocusAgain();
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
    void playTextToSpeech(std::function<void()> onDone, AudioPlayer* player, const QString& text);
    // Plays a content file; onCompleted runs on the first completion. False when it cannot play.
    bool playFile(AudioPlayer& player, const QString& folder, const QString& fileName, std::function<void()> onCompleted);
    bool playPath(AudioPlayer& player, const std::optional<QString>& path, std::function<void()> onCompleted);
    ShortcutKeyImplementation shortcutFor(const QString& keyCode);

    bool startsNewLesson_;
    const UseCases& useCases_;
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
    std::unique_ptr<AudioPlayer> subLessonStartTunePlayer;
    std::unique_ptr<AudioPlayer> instructionPlayer;
    std::unique_ptr<AudioPlayer> dubiousInsPlayer;
    std::unique_ptr<AudioPlayer> pressEnterPlayer;
    std::unique_ptr<SpeechEngine> percentageTts;
    std::unique_ptr<SpeechEngine> globalTts;
    quint64 ttsGeneration_ = 0;
    DoublePressRecognizer doublePress_;
};
