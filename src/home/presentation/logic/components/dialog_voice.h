#pragma once

#include <QString>

#include <memory>

class SpeechEngine;

// The program's voice for a dialog it opens: a screen reader reads the dialog itself; without one
// the program says its text, in English (its own texts are), or in the voice there is.
class DialogVoice {
public:
    static const QString speechLanguage;

    DialogVoice();
    ~DialogVoice();

    void say(const QString& text);
    void stop();

private:
    std::unique_ptr<SpeechEngine> tts_;
};
