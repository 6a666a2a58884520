#pragma once

#include "core/platform/speech_engine.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class SpeechWorker;

// The engine that the speech thread drives: the platform's text-to-speech, or a stand-in.
// It is made on that thread, where making it may block for seconds.
class SpeechBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList languages() const = 0;
    // False when there is no engine to speak with (no speech daemon reachable): known once it is
    // made, and then nothing is handed to it, since every call would look for the daemon again.
    virtual bool canSpeak() const = 0;
    // Replaces whatever is being said.
    virtual void say(const QString& text, const SpeechSettings& settings) = 0;
    virtual void stop() = 0;

signals:
    // What was said last has begun to be heard (an engine that cannot tell says nothing).
    void sayingBegan();
    // What was said last has ended or failed.
    void sayingEnded();
};

struct SpeechTimeLimits {
    // How long the engine may take to come up. Until then an utterance waits for it; after, one
    // ends at once until the engine is up.
    int engineStartMs = 10000;
    // How long an utterance may take once the engine has it, or once it has begun to be heard when
    // it is said in turn.
    int utteranceBaseMs = 3000;
    int utterancePerCharacterMs = 150;
    // How long an utterance said in turn may wait for its turn (a screen reader's speech before it)
    // until it begins.
    int turnMs = 30000;
    // How long the end of the service waits for the engine's call to the daemon to return (a
    // busy daemon answers seconds late, one that hangs never): the program ends within two seconds
    // of being asked to, and a thread still inside the engine is left to the end of the process
    // (see ProgramEnd).
    int stopMs = 1000;
};

// The platform's text-to-speech (speech-dispatcher on Linux, SAPI on Windows). The engine lives on
// a thread of its own, because connecting to a speech daemon can block for good when the daemon
// hangs (as it does without a sound device), and starting it takes seconds: it starts when the
// service is prepared (or with the first utterance), and an utterance asked for meanwhile waits
// for it, within the engine's start limit. Without an engine, or with one that did not come up
// within its limit, every utterance ends at once. Every utterance also ends by a time-out
// estimated from its length, counted from when the engine takes it up (one said in turn: from when
// it begins to be heard, after a wait for its turn of its own), so nobody waits forever for an end
// the daemon never reports.
class QtSpeechService final : public SpeechService {
    Q_OBJECT
public:
    using MakeBackend = std::function<std::unique_ptr<SpeechBackend>()>;

    // By default the platform's engine.
    explicit QtSpeechService(MakeBackend makeBackend = {}, SpeechTimeLimits limits = {});
    // The platform's engine: speech-dispatcher through connections of our own on Linux
    // (SpeechDispatcherBackend), Qt's text-to-speech elsewhere (SAPI on Windows).
    static std::unique_ptr<SpeechBackend> platformEngine();
    // Qt's text-to-speech. On Linux its speech-dispatcher engine speaks with the priority of a
    // screen reader's speech and waits behind it, so it is not the platform's engine there.
    static std::unique_ptr<SpeechBackend> qtTextToSpeech();
    ~QtSpeechService() override;

    bool isLanguageAvailable(const QString& language) override;
    void speak(const QString& text, const SpeechSettings& settings) override;
    void stop() override;
    void prepare() override;

private:
    void finish(quint64 utterance);
    void onEngineUp(const QStringList& languages);
    void onStarted(quint64 utterance, qsizetype length);
    void onBegan(quint64 utterance);
    int utteranceLimitMs(qsizetype length) const;

    SpeechTimeLimits limits_;
    std::unique_ptr<QThread> thread_;
    SpeechWorker* worker_; // lives on thread_, deleted when it finishes
    // The utterance the engine should say, 0 for none: a request that was overtaken or stopped
    // while it waited for the engine is passed over, not said and then cut off.
    std::shared_ptr<std::atomic<quint64>> wanted_;
    QTimer timeout_;
    QTimer engineStart_; // the engine's start limit
    QElapsedTimer engineStarting_;
    quint64 utterance_ = 0; // the utterance in progress, 0 for none
    qsizetype length_ = 0;  // its length
    bool inTurn_ = false;   // it is said in turn
    quint64 lastUtterance_ = 0;
    bool engineStarted_ = false;
    bool engineUp_ = false;
    bool engineLate_ = false; // not up within its start limit
    bool stopPending_ = false; // a stop not yet told to the engine
    QStringList languages_; // reported by the engine once it is up
};
