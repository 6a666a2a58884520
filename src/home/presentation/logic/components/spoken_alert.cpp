#include "home/presentation/logic/components/spoken_alert.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/form_validator.h"
#include "core/util/screen_voices.h"

const QString SpokenAlert::speechLanguage = QStringLiteral("en-US");

SpokenAlert::SpokenAlert(QObject* parent)
    : QObject(parent)
{
}

SpokenAlert::~SpokenAlert() = default;

void SpokenAlert::show(const QString& message, std::function<void()> onClosed)
{
    if (!tts_)
        tts_ = ScreenVoices::speechFor(ScreenPart::dialogs);
    FormValidator::showDialogBox(this, false, message, false, [this, onClosed = std::move(onClosed)](bool) {
        tts_->stop();
        if (onClosed)
            onClosed();
    });
    // A screen reader reads the alert itself.
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    if (!tts_->setLanguage(speechLanguage))
        Log::write(QStringLiteral("No voice for ") + speechLanguage + QStringLiteral(": the alert is spoken in another"));
    tts_->speak(message);
}
