/*
 * Keeps one constant table that gives each ScreenPart its kind, speech priority and name, and
 * answers every question about a part by indexing it. Checks at compile time hold the table to the
 * order of the enum, on which that indexing rests. Whether the program speaks depends on the
 * part's kind and, for read parts, on the screen reader's state at the moment of asking. Speech
 * engines are created by the platform and get the part's priority here.
 */
#include "core/util/screen_voices.h"

#include "core/platform/platform.h"

#include <QList>

#include <iterator>

namespace {

// The part is stored although the index implies it, so that inOrderOfParts can compare the two and
// allParts can list them.
struct Voice {
    ScreenPart part;
    ScreenKind kind;
    SpeechPriority priority;
    const char* name;
};

// Short names that keep each table row on one line.
constexpr ScreenKind own = ScreenKind::speaksForItself;
constexpr ScreenKind read = ScreenKind::readByScreenReader;
constexpr SpeechPriority first = SpeechPriority::first;
constexpr SpeechPriority inTurn = SpeechPriority::inTurn;

// The decision, once, in the order of ScreenPart. A screen that speaks for itself answers its keys
// first; a part that speaks for itself inside a read screen (reached by Tab or Enter, which the
// screen reader echoes as on the rest of that screen) and every read screen take their turn.
constexpr Voice voices[] {
    {ScreenPart::lessonList, own, first, "lesson list"},
    {ScreenPart::welcome, own, first, "welcome"},
    {ScreenPart::lesson, own, first, "lesson"},
    {ScreenPart::testSummary, own, first, "test summary"},
    {ScreenPart::gamesAndTestsList, own, first, "games and tests list"},
    {ScreenPart::game, own, first, "game"},
    {ScreenPart::gameSummary, own, first, "game summary"},
    {ScreenPart::gameWalker, own, first, "game walker"},
    {ScreenPart::helpKeys, own, first, "help keys"},
    {ScreenPart::feedbackPicture, own, first, "feedback picture"},
    {ScreenPart::accessibilityOptions, own, first, "accessibility options"},
    {ScreenPart::lessonPicker, own, inTurn, "lesson picker"},
    {ScreenPart::contactFormLesson, own, inTurn, "contact form lesson"},
    {ScreenPart::requestLessonName, own, inTurn, "request lesson name"},
    {ScreenPart::errorPage, own, first, "error page"},
    {ScreenPart::splash, read, inTurn, "splash"},
    {ScreenPart::accountForms, read, inTurn, "account forms"},
    {ScreenPart::lessonListBar, read, inTurn, "lesson list bar"},
    {ScreenPart::contentRefresh, read, inTurn, "content refresh"},
    {ScreenPart::dialogs, read, inTurn, "dialogs"},
    {ScreenPart::yourProgress, read, inTurn, "your progress"},
    {ScreenPart::attemptDetails, read, inTurn, "attempt details"},
    {ScreenPart::notifications, read, inTurn, "notifications"},
    {ScreenPart::contactRequests, read, inTurn, "contact requests"},
    {ScreenPart::contactRequestDetails, read, inTurn, "contact request details"},
    {ScreenPart::contactForm, read, inTurn, "contact form"},
};

// Row i must hold the part whose value is i; two swapped rows would give each part the other's
// voice.
constexpr bool inOrderOfParts()
{
    for (std::size_t i = 0; i < std::size(voices); ++i)
        if (voices[i].part != ScreenPart(i))
            return false;
    return true;
}
// What a screen reader reads is never cut off by the program.
constexpr bool readPartsTakeTheirTurn()
{
    // Only read parts are checked. A part that speaks for itself may have either priority, as
    // lessonPicker does with inTurn.
    for (const Voice& voice : voices)
        if (voice.kind == read && voice.priority != inTurn)
            return false;
    return true;
}
// The size check counts up to contactForm, which must therefore stay the last enumerator; a part
// added before it without a row stops the build.
static_assert(std::size(voices) == std::size_t(ScreenPart::contactForm) + 1 && inOrderOfParts(),
    "every part has its voice, in the order of ScreenPart");
static_assert(readPartsTakeTheirTurn(), "a read part speaks in turn with the screen reader");

// Indexes without a range check, so the part must be a real enumerator: splash, the sixteenth, has
// value 15 and reads voices[15].
const Voice& voiceOf(ScreenPart part)
{
    return voices[std::size_t(part)];
}

} // namespace

namespace ScreenVoices {

ScreenKind kindOf(ScreenPart part)
{
    return voiceOf(part).kind;
}

QString nameOf(ScreenPart part)
{
    return QString::fromLatin1(voiceOf(part).name);
}

// The list is filled from the table on the first call and shared afterwards, so the reference
// stays valid.
const QList<ScreenPart>& allParts()
{
    static const QList<ScreenPart> parts = [] {
        QList<ScreenPart> all;
        for (const Voice& voice : voices)
            all << voice.part;
        return all;
    }();
    return parts;
}

// Asks the platform afresh each time, since a screen reader can start or stop while the program
// runs. A platform without a status object counts as having none running.
bool screenReaderRuns()
{
    const ScreenReaderStatus* status = Platform::current().screenReader.get();
    return status && status->isRunning();
}

bool programSays(ScreenPart part)
{
    // The kind is tested first, so the screen reader is asked about only for read parts. While one
    // runs, splash gives false and lessonPicker still gives true.
    return kindOf(part) == ScreenKind::speaksForItself || !screenReaderRuns();
}

SpeechPriority priorityOf(ScreenPart part)
{
    return voiceOf(part).priority;
}

// The priority is set before the engine is handed over, so the caller's first utterance already
// has it. The caller owns the engine.
std::unique_ptr<SpeechEngine> speechFor(ScreenPart part)
{
    auto engine = Platform::current().speech->create();
    setPart(*engine, part);
    return engine;
}

// Changes only the priority; whether to speak at all is still for programSays to decide with the
// new part.
void setPart(SpeechEngine& engine, ScreenPart part)
{
    engine.setPriority(priorityOf(part));
}

} // namespace ScreenVoices
