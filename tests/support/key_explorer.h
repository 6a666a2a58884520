#pragma once

// The key explorer: a screen driven by generated key streams on the fake clock, as a learner's hands
// and X11 deliver them (random keys of every class at random moments, keys held with auto-repeat,
// rolled keys, bursts, double presses, another window taking the keyboard for a while, an alert of
// another part of the program raised over the screen), with the invariants of the key rule checked
// after every event and every step of the clock:
//  - at most one sound of the screen at a time, and nothing heard behind a covering screen;
//  - no silence longer than the screen's own bound (its idle timing and what a judgement or dialog
//    takes), unless the screen says it may be quiet (its idle prompts are used up, it waits);
//  - the keys never blocked in silence;
//  - a key judged at most once; an answer key released while the screen takes answers is judged,
//    and judged as itself (keys rolled are each judged in their turn), unless the step it meets
//    is answered by other keys (a key step's key held into a word step, which only Enter answers);
//  - a command is carried out, at once or once what blocks it ends: F6 (and the return of the
//    window) leaves the learner hearing what they are on, F1 opens the help keys, F10 the games
//    list, a double F4 leaves the screen;
//  - quiet while another window has the keyboard;
//  - under an alert of another part: no key pressed while it has the keys reaches the screen (not
//    the one that closes it either), the alert's text is heard first and nothing of the screen
//    while it is open (once a judgement under way has ended), and once it closes the screen says
//    where the learner is, as after another window;
//  - on a screen without idle timing, no key of its own leaves the learner in silence.
// A stream is seeded and reproducible; a failing one is shrunk to a minimal case and printed as a
// C++ list to keep as a named case (replay()).
//
// A screen takes part through an adapter (ExploredScreen) over the interruption matrices'
// ScreenOnTest: the same fixtures and per-screen clocks, nothing beside them.

#include "home/presentation/logic/lesson_screen/interruption_matrix.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace key_explorer {

using interruption_matrix::ScreenOnTest;
using interruption_matrix::Stroke;

// The classes of keys a learner presses.
enum class Key {
    control, shift, altLeft, altRight, super, capsLock, numLock, insert, menu,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    escape, backspace, left, right, up, down, tab, space, enter,
    rightAnswer, // the strokes that answer the step shown, as the screen asks for them
    wrongAnswer, // a wrong answer to it
};

struct Event {
    enum class Kind {
        press,       // key down, then up `ms` later
        hold,        // key held `ms` (longer than the auto-repeat delay): X11's release/press pairs between
        roll,        // key down, second down, key up, second up, 40 ms apart
        burst,       // `ms` strokes of key and second, alternating, 30 ms apart
        doublePress, // key twice, 300 ms apart
        wait,        // nothing for `ms`
        away,        // another window has the keyboard for `ms`
        // An alert of another part opens over the screen; `ms` later the learner answers it with
        // `key`: Enter or Escape closes it; F4 is pressed twice, any other key once, and then
        // `second` (Enter or Escape) closes it.
        dialog,
    };
    Kind kind;
    Key key = Key::f6;
    Key second = Key::f6;
    int ms = 0;
    // The learner's pause after it.
    int afterMs = 0;
};
using Stream = std::vector<Event>;

// The commands a screen honours now (asked as the key is pressed).
struct Commands {
    bool f6 = false;       // the instruction again
    bool helpKeys = false; // F1
    bool gamesList = false; // F10
    bool doubleF4 = false;  // leaves for the lesson list
};

// A screen under the explorer.
class ExploredScreen {
public:
    virtual ~ExploredScreen() = default;
    // A fresh run of the screen, at the moment exploring begins.
    virtual std::unique_ptr<ScreenOnTest> open() = 0;
    // What a run left behind goes.
    virtual void close() = 0;
    // The learner has left the screen (its keys may also be away for a while under a covering
    // screen or another window: that is no leaving).
    virtual bool hasLeft(ScreenOnTest& screen) const { return !screen.isOnScreen(); }
    // The longest silence the screen may leave after the learner's last key or its last sound.
    virtual qint64 silenceBoundMs(ScreenOnTest&) const = 0;
    // The screen may stay quiet now, however long (its idle prompts are used up; it waits with
    // nothing owed and has no idle timing).
    virtual bool mayStayQuiet(ScreenOnTest&) const { return false; }
    // The screen takes an answer now: a released answer key must be judged.
    virtual bool takesAnswers(ScreenOnTest&) const { return false; }
    // The key id of the last key judged (prefixes aside), for judging a key as itself.
    virtual std::optional<quint64> lastJudgedKey(ScreenOnTest&) const { return std::nullopt; }
    virtual Commands commands(ScreenOnTest&) const = 0;
    // How soon after a command (or the window's return) the learner hears what they are on.
    virtual qint64 heardWithinMs(ScreenOnTest&) const { return 30'000; }
    // A screen without idle timing answers every key of its own with a sound within this (it says
    // where the learner is); none for a screen whose idle timing answers the silence.
    virtual std::optional<qint64> keyHeardWithinMs(ScreenOnTest&) const { return std::nullopt; }
};

// How many streams a screen gets: fewer under the sanitizers, chosen by the same code.
int streamsPerScreen();

// Generates stream `index` of a seed: reproducible.
Stream generate(quint64 seed, int index);

// The stream as C++ (to keep as a named case) and as words.
std::string asCode(const Stream& stream);

struct Failure {
    std::string what;
    // The event the invariant broke after (its index), or -1 at the end.
    int atEvent = -1;
};

// Runs one stream over a fresh run of the screen.
std::optional<Failure> run(FakePlatform& fake, ExploredScreen& screen, const Stream& stream);

// Runs a screen's streams; a failing one is shrunk and reported as a test failure with its
// replayable case. Returns how many failed.
int explore(FakePlatform& fake, ExploredScreen& screen, const std::string& name, quint64 seed, int streams);

// A kept case: the stream must pass.
void replay(FakePlatform& fake, ExploredScreen& screen, const Stream& stream);

} // namespace key_explorer
