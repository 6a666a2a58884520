#include "home/presentation/logic/components/dialog_voice.h"

#include "core/platform/log.h"
#include "core/platform/speech_engine.h"
#include "core/util/screen_voices.h"

#include <QList>

namespace {

// The voices of the dialogs that exist now, oldest first.
QList<DialogVoice*>& voices()
{
    static QList<DialogVoice*> all;
    return all;
}

// A dialog's voice is speaking in the place of another's: that one is not cut, a newer dialog is
// heard instead.
bool dialogTakesOver = false;

} // namespace

const QString DialogVoice::speechLanguage = QStringLiteral("en-US");

DialogVoice::DialogVoice()
{
    voices().append(this);
}

DialogVoice::~DialogVoice()
{
    voices().removeOne(this);
}

void DialogVoice::say(const QString& text)
{
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    if (!tts_) {
        tts_ = ScreenVoices::speechFor(ScreenPart::dialogs);
        QObject::connect(tts_.get(), &SpeechEngine::lineOver, tts_.get(), [this] { lineOver(); });
    }
    if (!tts_->setLanguage(speechLanguage))
        Log::write(QStringLiteral("No voice for ") + speechLanguage + QStringLiteral(": the dialog is spoken in another"));
    // The voice is shared: the screen beneath may have set it for its own line (a character is said
    // slower).
    const SpeechSettings normal;
    tts_->setSpeechRate(normal.rate);
    tts_->setPitch(normal.pitch);
    tts_->setVolume(normal.volume);
    // The dialog said now is the one the learner hears: what an older one had cut is not owed.
    for (DialogVoice* voice : voices())
        voice->cut_ = false;
    text_ = text;
    dialogTakesOver = true;
    tts_->speak(text);
    dialogTakesOver = false;
}

void DialogVoice::stop()
{
    text_.clear();
    cut_ = false;
    if (tts_)
        tts_->stop();
}

void DialogVoice::lineOver()
{
    // Ended, stopped, or replaced: only another voice of the program speaking in its place cuts it.
    if (!dialogTakesOver && tts_->isAnotherSpeaking())
        cut_ = true;
}

void DialogVoice::sayAgainWhereCut()
{
    for (DialogVoice* voice : voices()) {
        if (voice->cut_) {
            Log::write(QStringLiteral("The dialog is said again: a sound of the screen beneath cut it"));
            voice->say(voice->text_);
            return;
        }
    }
}
