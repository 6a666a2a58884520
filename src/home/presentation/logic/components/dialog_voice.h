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
    DialogVoice(const DialogVoice&) = delete;
    DialogVoice& operator=(const DialogVoice&) = delete;

    void say(const QString& text);
    // The dialog is answered or gone: its line ends, and nothing of it is said again.
    void stop();

    // The screen beneath a dialog has fallen quiet: a dialog whose line another voice of the
    // program cut (a judgement under way as it opened) says it again, whole.
    static void sayAgainWhereCut();

private:
    void lineOver();

    std::unique_ptr<SpeechEngine> tts_;
    // What it says while its dialog is open.
    QString text_;
    bool cut_ = false;
};
