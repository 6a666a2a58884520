#include "home/presentation/logic/components/dialog_voice.h"

#include "core/platform/log.h"
#include "core/platform/speech_engine.h"
#include "core/util/screen_voices.h"

const QString DialogVoice::speechLanguage = QStringLiteral("en-US");

DialogVoice::DialogVoice() = default;

DialogVoice::~DialogVoice() = default;

void DialogVoice::say(const QString& text)
{
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    if (!tts_)
        tts_ = ScreenVoices::speechFor(ScreenPart::dialogs);
    if (!tts_->setLanguage(speechLanguage))
        Log::write(QStringLiteral("No voice for ") + speechLanguage + QStringLiteral(": the dialog is spoken in another"));
    // The voice is shared: the screen beneath may have set it for its own line (a character is said
    // slower).
    const SpeechSettings normal;
    tts_->setSpeechRate(normal.rate);
    tts_->setPitch(normal.pitch);
    tts_->setVolume(normal.volume);
    tts_->speak(text);
}

void DialogVoice::stop()
{
    if (tts_)
        tts_->stop();
}
