#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// How an utterance stands beside a screen reader's speech on the same speech daemon.
enum class SpeechPriority {
    // Starts at once, cutting off what another client is saying (a screen reader's echo of a key):
    // the voice of a screen that speaks for itself, which answers every key without delay.
    first,
    // Said in turn with a screen reader's speech: it waits for what is being said, cuts nothing
    // off and is not cut off (the voice of a screen that a screen reader reads).
    inTurn,
};

// What the next utterance is spoken with: whatever was set last through any engine handle (the
// priority is the speaking handle's own).
struct SpeechSettings {
    QString language;    // a locale name such as "hi-IN"
    double rate = 0.5;   // 0.5 is the normal speed, 0 the slowest, 1 the fastest
    double pitch = 1.0;  // 1.0 is the normal pitch (0.5 to 2.0)
    double volume = 1.0; // 0 to 1
    bool awaitCompletion = false;
    SpeechPriority priority = SpeechPriority::first;
};

// The one text-to-speech service of the platform. Speaking replaces the utterance in progress.
class SpeechService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isLanguageAvailable(const QString& language) = 0;
    virtual void speak(const QString& text, const SpeechSettings& settings) = 0;
    virtual void stop() = 0;
    // Starts the engine ahead of the first utterance, since starting it may take seconds. Without
    // it the first utterance starts it.
    virtual void prepare() {}

signals:
    // The utterance ended, failed, or timed out (not when it was stopped or replaced).
    void utteranceEnded();
};

class SpeechEngineFactory;

// A handle on the shared speech service. Settings act on the shared service; stop ends the
// utterance in progress only when it was spoken through this handle, so a screen that goes (or
// stops what it said before) never silences the screen that took its place. The end of an
// utterance is reported to the handle created last that still exists, which is why callers that
// follow an utterance create a fresh handle for it. Handles are made by ScreenVoices::speechFor,
// for the part of a screen they speak for.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    ~SpeechEngine() override;

    // Returns false, and keeps the previous language, when the language is not available.
    bool setLanguage(const QString& language);
    // The language the next utterance is spoken in, whichever handle set it.
    QString language() const;
    void setSpeechRate(double rate);
    void setPitch(double pitch);
    void setVolume(double volume);
    void awaitSpeakCompletion(bool await);
    // This handle's own: what it says from now on is said with it (first by default).
    void setPriority(SpeechPriority priority) { priority_ = priority; }
    SpeechPriority priority() const { return priority_; }
    void speak(const QString& text);
    // Stops the utterance in progress if this handle spoke it; anything else is left as it is.
    void stop();
    // What this handle said last is still to be heard: waiting for its turn or being said.
    bool isSpeaking() const;
    // Another handle's line is being said: it replaced this handle's, or came after it.
    bool isAnotherSpeaking() const;
    // Runs then once this handle's line is over (at once when it is not speaking), unless the
    // handle or context has gone first. A line said meanwhile through this handle is waited for too.
    void afterLine(const QObject* context, std::function<void()> then);

signals:
    void completed();
    // What this handle said last is over: said to its end, failed, timed out, stopped, or replaced
    // by another handle's utterance.
    void lineOver();

private:
    friend class SpeechEngineFactory;
    explicit SpeechEngine(SpeechEngineFactory& factory);
    SpeechEngineFactory& factory_;
    SpeechPriority priority_ = SpeechPriority::first;
};

class SpeechEngineFactory : public QObject {
    Q_OBJECT
public:
    explicit SpeechEngineFactory(std::unique_ptr<SpeechService> service);
    ~SpeechEngineFactory() override;

    std::unique_ptr<SpeechEngine> create();
    SpeechService& service() { return *service_; }
    // Handles that exist now.
    int handleCount() const { return int(engines_.size()); }
    SpeechSettings& settings() { return settings_; }

private:
    friend class SpeechEngine;
    void forget(SpeechEngine* engine);
    void onUtteranceEnded();

    std::unique_ptr<SpeechService> service_;
    SpeechSettings settings_;
    std::vector<SpeechEngine*> engines_; // in order of creation; engines remove themselves
    // The handle that spoke the utterance in progress; none when nothing is spoken.
    SpeechEngine* speaker_ = nullptr;
};
