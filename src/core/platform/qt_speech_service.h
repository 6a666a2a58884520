#pragma once

#include "core/platform/speech_engine.h"

#include <QStringList>
#include <QThread>
#include <QTimer>

#include <memory>

class SpeechWorker;

// The platform's text-to-speech (speech-dispatcher on Linux, SAPI on Windows). The engine lives on
// a thread of its own, because connecting to a speech daemon can block for good when the daemon
// hangs (as it does without a sound device). Every utterance also ends by a time-out estimated
// from its length, so nobody waits forever for an end the daemon never reports.
class QtSpeechService final : public SpeechService {
    Q_OBJECT
public:
    QtSpeechService();
    ~QtSpeechService() override;

    bool isLanguageAvailable(const QString& language) override;
    void speak(const QString& text, const SpeechSettings& settings) override;
    void stop() override;

private:
    void finish(quint64 utterance);

    std::unique_ptr<QThread> thread_;
    SpeechWorker* worker_; // lives on thread_, deleted when it finishes
    QTimer timeout_;
    quint64 utterance_ = 0; // the utterance in progress, 0 for none
    quint64 lastUtterance_ = 0;
    QStringList languages_; // reported by the engine once it is up; empty until then
};
