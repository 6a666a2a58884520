#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct UseCases;

// What the splash needs of the data layer.
struct SplashUseCases {
    // The start tune's file name for a course language; empty when it has none.
    std::function<QString(const QString& courseLanguage)> fetchAppStartingTune;
    // Loads the course language's sound-configuration sounds into the shared state.
    std::function<void(const QString& courseLanguage)> fetchSideAudio;
    // Ends the session on the server; calls done whatever the outcome, unless context has gone.
    SessionController::ServerLogout logoutUser;

    // Over the program's use cases.
    static SplashUseCases of(const UseCases& useCases);
};

// The start of the program: plays the course language's start tune, loads its sounds into the
// shared state, ends the session of a learner who is not an individual user and then, one second
// after the tune (or at once without one), replaces the splash by the lesson list when a session
// is live, else by the login screen. It navigates exactly once. While it waits for the server (a
// logout to finish or to make), "Please wait" is said every few seconds; the logout's calls give
// up within one transfer time-out.
class SplashController final : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;
    // A tune whose end is never reported (a stalled sound system) still lets the splash go on.
    static constexpr int tuneLimitMs = 20000;
    // Said while the server is waited for, at every tick.
    static const QString waitingText;
    static constexpr int waitingSpeechMs = 3000;

    explicit SplashController(SplashUseCases useCases, QObject* parent = nullptr);
    ~SplashController() override;

    void start();
    bool hasNavigated() const { return navigated_; }

private:
    void callFetchAllAudios();
    void playAppStartingTune();
    void navigateToNextScreen();
    void decideNextScreen();
    void logoutFromServer(std::function<void()> then);
    void leave();
    void disposeTunePlayer();

    SplashUseCases useCases_;
    std::unique_ptr<AudioPlayer> appTunePlayer_;
    std::unique_ptr<SpeechEngine> voice_;
    std::unique_ptr<Timer> waitingSpeech_;
    bool navigationScheduled_ = false;
    bool navigated_ = false;
};
