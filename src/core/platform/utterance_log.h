#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/speech_engine.h"

#include <memory>

class QApplication;

// What the learner hears, written to the log: every utterance given to the speech service and
// every sound a player starts, each as one line that starts with UtteranceLog::prefix. It is how a
// test in a real window tells what was said; a normal run does not write these lines.
namespace UtteranceLog {

inline constexpr char prefix[] = "utterance ";

// "utterance say <language> <text>" for each utterance, then the service speaks it.
std::unique_ptr<SpeechService> speaking(std::unique_ptr<SpeechService> service);
// "utterance play <source>" for each sound that a player of the factory starts.
std::unique_ptr<AudioPlayerFactory> playing(std::unique_ptr<AudioPlayerFactory> factory);
// "utterance focus <class> /<object names up to the window>/ \"<accessible name>\"" whenever the
// keyboard focus moves to a widget, and "utterance popup ..." when a menu opens: what a screen
// reader is told, for the screens that rely on one.
void followFocus(QApplication& app);

} // namespace UtteranceLog
