/*
 * Speaks one text in en-US, then restores the engine's earlier language if it reported one.
 */
#include "core/util/english_speech.h"

#include "core/platform/speech_engine.h"

void speakEnglish(SpeechEngine& engine, const QString& text)
{
    const QString previous = engine.language();
    engine.setLanguage(QStringLiteral("en-US"));
    engine.speak(text);
    if (!previous.isEmpty())
        engine.setLanguage(previous);
}
