#pragma once

#include "core/platform/speech_engine.h"

#include <QTimer>

#include <memory>

class QTextToSpeech;

// The platform's text-to-speech (speech-dispatcher on Linux, SAPI on Windows), created at the
// first utterance. A daemon without a sound device may never report the end of an utterance,
// so every utterance also ends by a time-out estimated from its length.
class QtSpeechService final : public SpeechService {
    Q_OBJECT
public:
    QtSpeechService();
    ~QtSpeechService() override;

    bool isLanguageAvailable(const QString& language) override;
    void speak(const QString& text, const SpeechSettings& settings) override;
    void stop() override;

private:
    QTextToSpeech& engine();
    void finish();

    std::unique_ptr<QTextToSpeech> engine_;
    QTimer timeout_;
    bool speaking_ = false;
    bool sawSpeaking_ = false;
};
