#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SpeechEngine;
class Timer;

// The spoken progress of a long content step: every 3 s, while below 98, the percentage followed
// by " %"; "100 %" once, as soon as a fraction above 0.97 arrives, after which later fractions are
// ignored. The first tick comes 3 s after the start, so a step whose first fraction comes later
// begins with "0 %". A percentage is not said again right after itself, from one step to the next
// of a run either: the steps that follow a download in a moment would each say "100 %" over the
// last. No line cuts the one before it: while the engine's line is still to be heard (waiting for
// its turn behind a screen reader, or being said) a tick says nothing, the next tick's percentage
// being newer, and "100 %" follows it, even when the step has ended meanwhile.
class SpokenProgress final {
public:
    static constexpr int tickMs = 3000;
    using Notify = std::function<void(double fraction)>;

    explicit SpokenProgress(SpeechEngine& engine);
    ~SpokenProgress();

    // Starts over at 0; notify receives each fraction (and the last one again at each tick);
    // onAnnounced runs once "100 %" has been spoken.
    void start(Notify notify, std::function<void()> onAnnounced = {});
    // A new run: what the last one said last may be said first, and what it still owed is not said.
    void beginRun()
    {
        lastSaid_.clear();
        dropOwed();
    }
    void report(double fraction);
    void stop();
    // Something else is said on the engine: a percentage still owed is not said after it.
    void dropOwed() { ++owedGeneration_; }
    bool isAnnounced() const { return announced_; }

private:
    void tick();
    // owed: said once the engine's line is over, rather than passed over.
    void say(const QString& percentage, bool owed);

    SpeechEngine& engine_;
    // Owns the wait for the engine's line before an owed percentage.
    QObject lineWatch_;
    quint64 owedGeneration_ = 0;
    std::unique_ptr<Timer> timer_;
    Notify notify_;
    std::function<void()> onAnnounced_;
    int percent_ = 0;
    double fraction_ = 0.0;
    bool announced_ = false;
    QString lastSaid_;
};
