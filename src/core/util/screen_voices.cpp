#include "core/util/screen_voices.h"

#include "core/platform/platform.h"

#include <QList>

#include <iterator>

namespace {

struct Voice {
    ScreenPart part;
    ScreenKind kind;
    const char* name;
};

constexpr ScreenKind own = ScreenKind::speaksForItself;
constexpr ScreenKind read = ScreenKind::readByScreenReader;

// The decision, once, in the order of ScreenPart.
constexpr Voice voices[] {
    {ScreenPart::lessonList, own, "lesson list"},
    {ScreenPart::welcome, own, "welcome"},
    {ScreenPart::lesson, own, "lesson"},
    {ScreenPart::testSummary, own, "test summary"},
    {ScreenPart::gamesAndTestsList, own, "games and tests list"},
    {ScreenPart::game, own, "game"},
    {ScreenPart::gameSummary, own, "game summary"},
    {ScreenPart::gameWalker, own, "game walker"},
    {ScreenPart::helpKeys, own, "help keys"},
    {ScreenPart::feedbackPicture, own, "feedback picture"},
    {ScreenPart::accessibilityOptions, own, "accessibility options"},
    {ScreenPart::lessonPicker, own, "lesson picker"},
    {ScreenPart::contactFormLesson, own, "contact form lesson"},
    {ScreenPart::requestLessonName, own, "request lesson name"},
    {ScreenPart::errorPage, own, "error page"},
    {ScreenPart::splash, read, "splash"},
    {ScreenPart::accountForms, read, "account forms"},
    {ScreenPart::lessonListBar, read, "lesson list bar"},
    {ScreenPart::contentRefresh, read, "content refresh"},
    {ScreenPart::dialogs, read, "dialogs"},
    {ScreenPart::yourProgress, read, "your progress"},
    {ScreenPart::attemptDetails, read, "attempt details"},
    {ScreenPart::notifications, read, "notifications"},
    {ScreenPart::contactRequests, read, "contact requests"},
    {ScreenPart::contactRequestDetails, read, "contact request details"},
    {ScreenPart::contactForm, read, "contact form"},
};

constexpr bool inOrderOfParts()
{
    for (std::size_t i = 0; i < std::size(voices); ++i)
        if (voices[i].part != ScreenPart(i))
            return false;
    return true;
}
static_assert(std::size(voices) == std::size_t(ScreenPart::contactForm) + 1 && inOrderOfParts(),
    "every part has its voice, in the order of ScreenPart");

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

bool screenReaderRuns()
{
    const ScreenReaderStatus* status = Platform::current().screenReader.get();
    return status && status->isRunning();
}

bool programSays(ScreenPart part)
{
    return kindOf(part) == ScreenKind::speaksForItself || !screenReaderRuns();
}

SpeechPriority priorityOf(ScreenPart part)
{
    return kindOf(part) == ScreenKind::speaksForItself ? SpeechPriority::first : SpeechPriority::inTurn;
}

std::unique_ptr<SpeechEngine> speechFor(ScreenPart part)
{
    auto engine = Platform::current().speech->create();
    engine->setPriority(priorityOf(part));
    return engine;
}

} // namespace ScreenVoices
