/*
 * Speaks single characters and PIN visibility messages through one engine, made on first use. Both
 * speaking methods first ask ScreenVoices whether the program itself should talk, and prepare the
 * engine while ready_ is false. A character is spoken after a short pause, with the settings
 * applied afresh. Failures in preparing or speaking are caught and logged, so the form goes on
 * without sound.
 */
#include "home/presentation/logic/other_controller/account_form_speech.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/screen_voices.h"

AccountFormSpeech::AccountFormSpeech(QObject* parent)
    : QObject(parent)
{
}

AccountFormSpeech::~AccountFormSpeech() = default;

SpeechEngine& AccountFormSpeech::engine()
{
    if (!engine_)
        engine_ = ScreenVoices::speechFor(ScreenPart::accountForms);
    return *engine_;
}

void AccountFormSpeech::applySpeechSettings()
{
    SpeechEngine& tts = engine();
    // A refused language becomes an exception, so callers handle it in the same catch as an engine
    // failure.
    if (!tts.setLanguage(speechLanguage))
        throw std::runtime_error("the language en-US is not available");
    tts.setSpeechRate(0.5);
    tts.setVolume(1.0);
    tts.setPitch(1.0);
}

void AccountFormSpeech::initializeTTS()
{
    try {
        applySpeechSettings();
        ready_ = true;
        Log::write(QStringLiteral("TTS initialized successfully"));
    } catch (const std::exception& error) {
        ready_ = false;
        Log::write(QStringLiteral("Error initializing TTS: ") + QString::fromUtf8(error.what()));
    }
}

void AccountFormSpeech::speakCharacter(const QString& text, int cursorPosition, bool masked)
{
    // A screen reader reads the character at the cursor, or the hidden one, itself.
    if (!ScreenVoices::programSays(ScreenPart::accountForms))
        return;
    if (!ready_)
        initializeTTS();
    const int p = cursorPosition;
    // A text of four characters has positions 0 to 3, so a cursor at 4, behind the last one, says
    // nothing, like -1. The log gets numbers only, not the text.
    if (p < 0 || p >= text.size() || text.isEmpty()) {
        Log::write(QStringLiteral("Invalid cursor position or empty text: cursorPos=%1, textLength=%2")
                       .arg(p)
                       .arg(text.size()));
        return;
    }
    const QString character = text.mid(p, 1);
    // A space is skipped even in a masked field, and what is being spoken is not cut off.
    if (character.trimmed().isEmpty()) {
        Log::write(QStringLiteral("Skipping empty character at position %1").arg(p));
        return;
    }
    const QString spoken = masked ? maskedCharacterWord : character;
    engine().stop();
    // Runs are neither queued nor cancelled: each speaks once its pause is over.
    Platform::current().scheduler->singleShot(settleDelayMs, this, [this, spoken, p] {
        try {
            // Needed each time, since announcePinVisibility leaves the engine in another language.
            applySpeechSettings();
            engine().speak(spoken);
            Log::write(QStringLiteral("Spoke the character at position %1").arg(p));
        } catch (const std::exception& error) {
            Log::write(QStringLiteral("Error in speakCharacter: ") + QString::fromUtf8(error.what()));
            // Makes the next call prepare the engine again.
            ready_ = false;
        }
    });
}

void AccountFormSpeech::announcePinVisibility(bool visible)
{
    // A screen reader reads the button's new name.
    if (!ScreenVoices::programSays(ScreenPart::accountForms))
        return;
    try {
        if (!ready_)
            initializeTTS();
        SpeechEngine& tts = engine();
        if (!tts.setLanguage(speechLanguage))
            throw std::runtime_error("the language en-US is not available");
        tts.stop();
        tts.speak(visible ? QStringLiteral("Pin is visible on screen") : QStringLiteral("Pin is not visible on screen"));
        tts.setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Error in togglePasswordVisibility: ") + QString::fromUtf8(error.what()));
    }
}
