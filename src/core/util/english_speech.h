#pragma once

class QString;
class SpeechEngine;

// Says an English text (a control's label, a drop-down's option) in the English voice, and sets the
// shared voice back to the language it had, for whoever speaks next.
void speakEnglish(SpeechEngine& engine, const QString& text);
