#pragma once

#include "core/platform/speech_engine.h"

#include <QString>

#include <memory>

// Who voices a screen. Each screen, dialog or part of a screen is of one kind:
//  - it speaks for itself: its own speech and sounds say everything, and it is kept out of the
//    accessibility tree, so that a screen reader says nothing of it but its echo of the keys;
//  - it is read by the screen reader: its controls and texts are in the accessibility tree. While a
//    screen reader runs the program says nothing the screen reader reads there; without one, the
//    program says what it has to say itself.
// The kinds are decided here, once; views take theirs with voiceAs (view/common/accessibility.h),
// every utterance of a read screen asks programSays first, and every utterance has its part's
// priority beside a screen reader's speech (speechFor).
enum class ScreenKind { speaksForItself, readByScreenReader };

enum class ScreenPart {
    // ---- speak for themselves ----
    lessonList, // the lesson rows and their messages, the footer, the course language and the learner's name
    welcome, // the welcome screen of a sub-lesson
    lesson, // every practice, acquaintance, help and test screen
    testSummary,
    gamesAndTestsList,
    game,
    gameSummary,
    gameWalker, // the game difficulty types' walker screens and their placeholder result page
    helpKeys,
    feedbackPicture, // the right/wrong picture
    accessibilityOptions, // the font size and colour scheme dialog
    lessonPicker, // the contact form's list of lessons
    contactFormLesson, // the contact form's lesson field
    requestLessonName, // the contact request details' lesson name
    errorPage,
    // ---- read by the screen reader ----
    splash,
    accountForms, // login, both sign-up pages, forgot PIN, change PIN, edit profile
    lessonListBar, // the lesson list's search field, More Options and its menu
    contentRefresh, // the download and refresh views in place of the rows (the percentage is spoken, hidden)
    dialogs, // alerts, confirmations, course language, connectivity, notices, dubious keys
    yourProgress,
    attemptDetails,
    notifications,
    contactRequests,
    contactRequestDetails,
    contactForm,
};

namespace ScreenVoices {

ScreenKind kindOf(ScreenPart part);
// The name a test or a log gives the part.
QString nameOf(ScreenPart part);
// Every part, in the order above.
const QList<ScreenPart>& allParts();

// Whether a screen reader runs now (Platform::screenReader).
bool screenReaderRuns();
// The one decision: whether the program itself says what a view of that part has to say now. Always
// on a part that speaks for itself; on a read one only while no screen reader runs.
bool programSays(ScreenPart part);

// How what a view of that part says stands beside a screen reader's speech: a screen that speaks
// for itself answers first (a key's answer cuts off the screen reader's echo of the key); on a read
// screen the program's speech takes its turn with the screen reader's and never cuts it off, and
// so does a part that speaks for itself inside a read screen (the lesson field of the contact form,
// its list of lessons, a contact request's lesson name): the Tab or Enter that reaches it is echoed
// there as everywhere else on that screen.
SpeechPriority priorityOf(ScreenPart part);
// The one way the program gets a voice: a handle on the platform's speech that speaks with the
// part's priority. Nothing else makes one (a test reads the sources).
std::unique_ptr<SpeechEngine> speechFor(ScreenPart part);
// A handle shared by several parts of one screen speaks for this one from now on.
void setPart(SpeechEngine& engine, ScreenPart part);

} // namespace ScreenVoices
