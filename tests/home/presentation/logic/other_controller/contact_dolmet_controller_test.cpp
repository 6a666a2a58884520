/*
 * Drives the complaint form's controller through its public methods and checks what reaches the
 * user and the server. A fixture fills the global lesson list, pushes the form's route on a fake
 * navigator and builds a new controller for each test. Input goes in through the setters and
 * submit(). Results come back as alerts, focus requests, transcript lines, state changes, or a
 * POST received by a loopback server. Delays pass only when a test advances the fake scheduler,
 * while server replies need waitUntil(). Server answers therefore have to be set up before
 * submit().
 */
#include "home/presentation/logic/other_controller/contact_dolmet_controller.h"

#include "core/util/common_function_util.h"
#include "core/util/route_names.h"
#include "support/course_lessons.h"
#include "support/server_harness.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Answer = LoopbackServer::Answer;

const QString complaintsPath = QStringLiteral("/api/v2/complaints");
// The two blanks after "App" belong to the value. OnlyALessonRequestNamesItsLesson compares the
// sent title with it, so collapsing them here would weaken that check.
const QString appIssue = QStringLiteral("App  related issue");
const QString lessonIssue = QStringLiteral("Lesson related issue");


// Keeps the order of the rows, so comparing two results checks the sequence of the lessons as well
// as which ones are there.
QStringList serverIdsOf(const QList<LessonTableData>& lessons)
{
    QStringList ids;
    for (const LessonTableData& row : lessons)
        ids << row.serverId;
    return ids;
}

// Owns the harness, the controller and everything the tests record. A test may replace or reset
// the controller, but a replacement needs its own focusRequested connection, because the one made
// here ends with the first controller.
class ContactDolmetControllerTest : public ::testing::Test {
protected:
    ContactDolmetControllerTest()
    {
        // Has to come before the controller is built: a controller made while this list is empty
        // offers no lessons.
        Constants::listOfLessonTableData = courseLessons();
        // The form is open above another screen, which hears its result.
        h.fake.navigator.push(Route(RouteNames::contactDolmet), &h.context, [this](const QVariant& result) {
            // Two fields are needed because a form closed without a result would leave closedWith
            // as invalid as it was before closing.
            closedWith = result;
            closed = true;
        });
        controller = std::make_unique<ContactDolmetController>(h.useCases.contactDolmet);
        QObject::connect(controller.get(), &ContactDolmetController::focusRequested, &h.context,
            [this](FormFields field) { focused << field; });
        // Drops whatever the setup wrote, so that tests can compare the whole transcript with
        // their own steps.
        h.fake.transcript.clear();
    }
    ~ContactDolmetControllerTest() override
    {
        // The controller goes first, while the harness and the lesson list it was built from still
        // exist. The list is global and would otherwise leak into the next test.
        controller.reset();
        Constants::listOfLessonTableData.clear();
    }

    QString say(const QString& text) const
    {
        // The two-argument arg() replaces both places in one pass, so a "%1" inside the spoken
        // text would stay as it is.
        return QStringLiteral("say %1 0.5 \"%2\"").arg(CommonFunctionUtil::getForCurrentLanguageTTS(true), text);
    }
    QStringList spoken()
    {
        // Taking empties the transcript, so each call returns only what was said since the last
        // one. Lines of other kinds, such as "stop speech", are dropped along with it.
        return h.fake.transcript.take().filter(QRegularExpression(QStringLiteral("^say ")));
    }
    // A null search leaves the lesson search untouched, while an empty one is passed on and clears
    // the chosen lesson. QString() and QStringLiteral("") are therefore not interchangeable here.
    void fill(const QString& reason, const QString& search, const QString& description)
    {
        controller->setSelectedReason(reason);
        if (!search.isNull())
            controller->filterList(search);
        controller->setReasonText(description);
    }
    QJsonObject lastComplaint() const
    {
        // Needs at least one request to have arrived, since last() must not be called on an empty
        // list. A body without a "complaint" object gives an empty object instead of failing.
        return h.server.requests().last().json.toObject().value(QLatin1String("complaint")).toObject();
    }

    ServerHarness h;
    LogCapture log;
    std::unique_ptr<ContactDolmetController> controller;
    QList<FormFields> focused;
    QVariant closedWith;
    bool closed = false;
};

// Fixes the order of the checks: reason, then lesson, then description. Rows with two faults prove
// it; for example, "Select" with no description reports only the reason.
TEST_F(ContactDolmetControllerTest, EachFailingFieldIsToldThenFocusedAndNothingIsSent)
{
    struct Case {
        const char* name;
        QString reason;
        QString search; // null: none typed
        QString description;
        QString message;
        FormFields field;
    };
    const Case cases[] {
        {"no reason", QStringLiteral("Select"), QString(), QStringLiteral("text"), QStringLiteral("Please select your reason"),
            FormFields::reasonType},
        {"the reason before the description", QStringLiteral("Select"), QString(), QString(),
            QStringLiteral("Please select your reason"), FormFields::reasonType},
        {"lesson reason, nothing chosen", lessonIssue, QString(), QStringLiteral("text"),
            QStringLiteral("Please select lesson"), FormFields::lessonType},
        {"a search that matches no lesson", lessonIssue, QStringLiteral("99"), QStringLiteral("text"),
            QStringLiteral("Please select lesson"), FormFields::lessonType},
        {"a search emptied after a match", lessonIssue, QStringLiteral(""), QStringLiteral("text"),
            QStringLiteral("Please select lesson"), FormFields::lessonType},
        {"the lesson before the description", lessonIssue, QString(), QStringLiteral("  "),
            QStringLiteral("Please select lesson"), FormFields::lessonType},
        {"blanks only", lessonIssue, QStringLiteral("3"), QStringLiteral(" \n\t "),
            QStringLiteral("Please enter your complaint details"), FormFields::reasonDetailsText},
        {"another reason needs no lesson", appIssue, QString(), QString(),
            QStringLiteral("Please enter your complaint details"), FormFields::reasonDetailsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reason, lesson and description would carry over from the row before, so each row gets a
        // new controller, and with it a new connection.
        controller = std::make_unique<ContactDolmetController>(h.useCases.contactDolmet);
        QObject::connect(controller.get(), &ContactDolmetController::focusRequested, &h.context,
            [this](FormFields field) { focused << field; });
        focused.clear();
        // Only the "emptied after a match" row comes here. Searching "3" first chooses lesson L3,
        // so the empty search in fill() has something to drop; without this step the row would
        // repeat "nothing chosen".
        if (!c.search.isNull() && c.search.isEmpty()) {
            controller->setSelectedReason(c.reason);
            controller->filterList(QStringLiteral("3"));
        }
        fill(c.reason, c.search, c.description);
        controller->submit();
        EXPECT_EQ(h.fake.dialogs.openDialogs(), QStringList {Dialogs::alertDialogName});
        EXPECT_EQ(h.fake.dialogs.topTitle(), QStringLiteral("Alert"));
        EXPECT_EQ(h.fake.dialogs.topText(), c.message);
        EXPECT_TRUE(focused.isEmpty()) << "the focus moves once the alert has closed";
        h.fake.dialogs.answer();
        EXPECT_EQ(focused, QList<FormFields> {c.field});
        EXPECT_FALSE(h.fake.dialogs.hasDialog());
        // A valid submit() sets isInitialised at once, so false here means that the form never got
        // as far as sending.
        EXPECT_FALSE(controller->state().isInitialised);
    }
    // Checked after the loop, so it covers every row.
    EXPECT_TRUE(h.fake.http.sent().isEmpty());
}

// The match is on the whole text: "1" selects L1 and leaves out L12, and "01" finds nothing
// although it equals 1 as a number. An empty search lists the full course again but selects
// nothing.
TEST_F(ContactDolmetControllerTest, TheSearchSelectsTheLessonOfThatExactNumberOrNone)
{
    struct Case {
        const char* text;
        QStringList filtered;
        QString selected; // server id, empty: none
        QString field;
    };
    const QStringList all = serverIdsOf(courseLessons());
    const Case cases[] {
        {"3", {QStringLiteral("L3")}, QStringLiteral("L3"), QStringLiteral("3-Name")},
        {"1", {QStringLiteral("L1")}, QStringLiteral("L1"), QStringLiteral("1-Home row")},
        {"12", {QStringLiteral("L12")}, QStringLiteral("L12"), QStringLiteral("12-Basics")},
        {"01", {}, QString(), QString()},
        {"99", {}, QString(), QString()},
        {"", all, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // From a chosen lesson each time: a search that does not match must drop it.
        controller->setSelectedLesson(courseLessons().at(0));
        controller->filterList(QString::fromLatin1(c.text));
        EXPECT_EQ(serverIdsOf(controller->filteredLessons()), c.filtered);
        // No selection is turned into an empty string so that it can be compared with the table's
        // "none".
        EXPECT_EQ(controller->selectedLesson() ? controller->selectedLesson()->serverId : QString(), c.selected);
        EXPECT_EQ(controller->selectedLessonText(), c.field);
        EXPECT_EQ(controller->lessonSearchText(), QString::fromLatin1(c.text));
    }
}

TEST_F(ContactDolmetControllerTest, TheFormStartsWithSelectAndEveryLessonOfTheCourse)
{
    EXPECT_EQ(controller->selectedReason(), QStringLiteral("Select"));
    EXPECT_FALSE(controller->isLessonRelated());
    EXPECT_FALSE(controller->selectedLesson());
    EXPECT_EQ(serverIdsOf(controller->filteredLessons()), serverIdsOf(courseLessons()));
    controller->setSelectedReason(lessonIssue);
    EXPECT_TRUE(controller->isLessonRelated());

    // A second controller is built after the clearing to show that a course without lessons gives
    // empty lists.
    Constants::listOfLessonTableData.clear();
    ContactDolmetController empty(h.useCases.contactDolmet);
    EXPECT_TRUE(empty.filteredLessons().isEmpty());
    EXPECT_TRUE(empty.courseLessons().isEmpty());
}

TEST_F(ContactDolmetControllerTest, ThePickerFramesTheLessonInTheFieldAfter100MsAndSpeaksEachRow)
{
    EXPECT_EQ(controller->pickerStartIndex(), 0) << "an empty field frames the first lesson";
    controller->filterList(QStringLiteral("12"));
    // The index counts rows of the whole course, not of the filtered list. The search leaves one
    // lesson, yet lesson 12 is still row 2, and row 3 below is lesson 3.
    EXPECT_EQ(controller->pickerStartIndex(), 2);
    controller->openPicker(controller->pickerStartIndex());
    EXPECT_EQ(controller->highlightedIndex(), 0);
    // 99 ms and then 1 ms more pin the delay to exactly 100 ms.
    h.fake.scheduler.advance(99);
    EXPECT_EQ(controller->highlightedIndex(), 0);
    h.fake.scheduler.advance(1);
    EXPECT_EQ(controller->highlightedIndex(), 2);
    EXPECT_TRUE(spoken().isEmpty()) << "the frame moves, the focus does not";

    controller->onPickerRowFocused(3);
    EXPECT_EQ(controller->highlightedIndex(), 3);
    controller->onPickerRowFocused(2);
    // A row is spoken as number and name without the dash that the field shows: "12Basics" against
    // "12-Basics".
    EXPECT_EQ(spoken(), (QStringList {say(QStringLiteral("3Name")), say(QStringLiteral("12Basics"))}));
    // In turn with a screen reader's echo of the key, as on the rest of the form.
    EXPECT_EQ(h.fake.speech.utterances, (QStringList {"3Name (in turn)", "12Basics (in turn)"}));
}

// The opening frame would go to lesson 3 at row 3 after 100 ms. Reaching row 1 before that must
// win, or the frame would jump away from the user.
TEST_F(ContactDolmetControllerTest, ARowReachedBeforeTheOpeningFrameKeepsTheFrame)
{
    controller->filterList(QStringLiteral("3"));
    controller->openPicker(controller->pickerStartIndex());
    controller->onPickerRowFocused(1);
    h.fake.scheduler.advance(100);
    EXPECT_EQ(controller->highlightedIndex(), 1);
}

TEST_F(ContactDolmetControllerTest, AChosenLessonFillsTheFieldAndIsSpoken200MsLater)
{
    controller->setSelectedReason(lessonIssue);
    controller->filterList(QStringLiteral("3"));
    // Choosing from the picker replaces the typed search "3": the search text is emptied and the
    // list narrows to the chosen lesson 12.
    controller->setSelectedLesson(courseLessons().at(2));
    EXPECT_EQ(controller->lessonSearchText(), QString());
    EXPECT_EQ(serverIdsOf(controller->filteredLessons()), QStringList {QStringLiteral("L12")});
    EXPECT_EQ(controller->selectedLessonText(), QStringLiteral("12-Basics"));
    EXPECT_EQ(controller->pickerStartIndex(), 2);
    h.fake.scheduler.advance(199);
    EXPECT_TRUE(focused.isEmpty());
    h.fake.scheduler.advance(1);
    EXPECT_EQ(focused, QList<FormFields> {FormFields::lessonType});
    // The controller only asks for the focus. With no view attached, the test reports the focus
    // itself, and that call is what speaks the field.
    controller->onLessonFieldFocused();
    EXPECT_EQ(spoken(), QStringList {say(QStringLiteral("Selected Lesson 12-Basics"))});

    controller->filterList(QString());
    controller->onLessonFieldFocused();
    EXPECT_EQ(spoken(), QStringList {say(QStringLiteral("Select Lesson,tap to activate"))});
    // Unlike the transcript, this list is not emptied by spoken(), so it holds both utterances of
    // the test.
    EXPECT_EQ(h.fake.speech.utterances,
        (QStringList {"Selected Lesson 12-Basics (in turn)", "Select Lesson,tap to activate (in turn)"}));
}

TEST_F(ContactDolmetControllerTest, TheLessonFieldStopsSpeechBeforeItSpeaks)
{
    h.fake.speech.speechDurationMs = -1;
    controller->onPickerRowFocused(0);
    // Removes the row's own speech, so the whole transcript can be compared and the order is
    // fixed: stop first, then speak.
    h.fake.transcript.clear();
    controller->onLessonFieldFocused();
    EXPECT_EQ(h.fake.transcript.take(),
        (QStringList {QStringLiteral("stop speech"), say(QStringLiteral("Select Lesson,tap to activate"))}));
}

TEST_F(ContactDolmetControllerTest, ASentRequestIsConfirmedAndOkClosesTheFormWithTrue)
{
    h.server.answer(QStringLiteral("POST"), complaintsPath, Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}}));
    fill(lessonIssue, QStringLiteral("3"), QStringLiteral("  the sound stops\n"));
    controller->submit();
    EXPECT_TRUE(controller->state().isInitialised);
    EXPECT_TRUE(controller->state().isLoading);
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    ASSERT_EQ(h.server.requests().size(), 1);
    const LoopbackServer::Request& request = h.server.requests().first();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.path, complaintsPath);
    // The blanks and the line break around the description are sent as typed, although a
    // description of blanks alone is refused.
    EXPECT_EQ(lastComplaint(),
        (QJsonObject {{QStringLiteral("title"), lessonIssue}, {QStringLiteral("description"), QStringLiteral("  the sound stops\n")},
            {QStringLiteral("lesson_id"), QStringLiteral("L3")}}));
    // QJsonObject comparison ignores the order of keys, so the order on the wire has to be read
    // from the raw bytes. The comparison above has already shown that all three keys are present.
    const QByteArray body = request.body;
    EXPECT_LT(body.indexOf("\"title\""), body.indexOf("\"description\""));
    EXPECT_LT(body.indexOf("\"description\""), body.indexOf("\"lesson_id\""));
    EXPECT_TRUE(controller->state().isInitialised);
    EXPECT_FALSE(controller->state().isLoading);

    EXPECT_EQ(h.fake.dialogs.openDialogs(), QStringList {Dialogs::acknowledgementDialogName});
    EXPECT_EQ(h.fake.dialogs.topText(), QStringLiteral("Request Submitted Successfully"));
    EXPECT_FALSE(closed);
    h.fake.dialogs.answer(QStringLiteral("OK"));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closedWith, QVariant(true));
}

// The server took the request but said nothing more: it is confirmed all the same, and the form
// closes, so no second Submit files it again.
TEST_F(ContactDolmetControllerTest, ARequestTakenWithoutDataIsConfirmedAndClosesTheForm)
{
    h.server.answer(QStringLiteral("POST"), complaintsPath,
        Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("Request created")}}));
    fill(appIssue, QString(), QStringLiteral("No sound"));
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(h.fake.dialogs.topText(), QStringLiteral("Request Submitted Successfully"));
    h.fake.dialogs.answer(QStringLiteral("OK"));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closedWith, QVariant(true));
    EXPECT_EQ(h.server.requests().size(), 1);
}

// Only the "OK" answer closes the form. Dismissing the dialog leaves the text in place and
// submitting possible, which here produces a second request.
TEST_F(ContactDolmetControllerTest, ClosingTheConfirmationOtherwiseKeepsTheFormAndSubmitSendsAgain)
{
    h.server.answer(QStringLiteral("POST"), complaintsPath, Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}}));
    fill(appIssue, QString(), QStringLiteral("crash"));
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    h.fake.dialogs.answer();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(h.fake.transcript.contains(QStringLiteral("pop")));
    EXPECT_EQ(controller->reasonText(), QStringLiteral("crash")) << "the form stays filled in";
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(h.server.requests().size(), 2);
}

TEST_F(ContactDolmetControllerTest, OnlyALessonRequestNamesItsLesson)
{
    h.server.answer(QStringLiteral("POST"), complaintsPath, Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}}));
    for (const QString& reason : {appIssue, QStringLiteral("Track Progress related  issue")}) {
        SCOPED_TRACE(reason.toStdString());
        // A lesson is chosen first and the reason changed afterwards, so the check shows that a
        // leftover choice is not sent. fill() gets a null search, which keeps it from clearing
        // that choice itself.
        controller->setSelectedReason(lessonIssue);
        controller->setSelectedLesson(courseLessons().at(1));
        fill(reason, QString(), QStringLiteral("text"));
        // Requests add up over the rounds, so the wait is for one more than before.
        const int before = int(h.server.requests().size());
        controller->submit();
        ASSERT_TRUE(h.server.waitForRequests(before + 1));
        // toString() gives an empty string for a missing key as well as for an empty value, so
        // either form passes.
        EXPECT_EQ(lastComplaint().value(QLatin1String("lesson_id")).toString(), QString());
        EXPECT_EQ(lastComplaint().value(QLatin1String("title")).toString(), reason) << "sent as it stands, blanks and all";
        ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
        h.fake.dialogs.answer();
    }
}

TEST_F(ContactDolmetControllerTest, AFailedSendShowsNothingAndTheFormCanSendAgain)
{
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] {
        {"refused", Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("No")}}, 422)},
        {"server error", Answer::json(QJsonObject {}, 500)},
    };
    fill(appIssue, QString(), QStringLiteral("text"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.server.answer(QStringLiteral("POST"), complaintsPath, c.answer);
        QList<ContactDolmetState> states;
        const QMetaObject::Connection watch = QObject::connect(controller.get(), &ContactDolmetController::stateChanged,
            &h.context, [&states](const ContactDolmetState& state) { states << state; });
        const int before = int(h.server.requests().size());
        controller->submit();
        // submit() turns isLoading on before it returns, so this wait cannot end before the send
        // has started.
        ASSERT_TRUE(waitUntil([&] { return !controller->state().isLoading; }));
        // The lambda writes to the list of this round by reference. Left connected, it would write
        // to a destroyed list in the next round.
        QObject::disconnect(watch);
        EXPECT_EQ(h.server.requests().size(), before + 1);
        ASSERT_EQ(states.size(), 2);
        EXPECT_TRUE(states.at(0).isInitialised && states.at(0).isLoading);
        EXPECT_TRUE(states.at(1).isInitialised && !states.at(1).isLoading);
        // Gives a dialog that was queued behind the state change the chance to open, so that its
        // absence means something.
        QCoreApplication::processEvents();
        EXPECT_FALSE(h.fake.dialogs.hasDialog());
        EXPECT_FALSE(closed);
    }
    h.useRefusedServer();
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isLoading; }));
    EXPECT_FALSE(h.fake.dialogs.hasDialog());
}

TEST_F(ContactDolmetControllerTest, ASecondSubmitWhileSendingIsRefusedWithTheLogLine)
{
    // The held answer keeps the first send under way until releaseHeld(), so the second submit()
    // surely falls within it.
    h.server.answer(QStringLiteral("POST"), complaintsPath,
        Answer::held(Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}})));
    fill(appIssue, QString(), QStringLiteral("text"));
    controller->submit();
    ASSERT_TRUE(h.server.waitForRequests(1));
    // Shows that the log line found later comes from the second submit() and not from the first.
    EXPECT_FALSE(log.contains(ContactDolmetController::busyLog));
    controller->submit();
    EXPECT_EQ(h.fake.http.sent().size(), 1);
    EXPECT_TRUE(log.contains(ContactDolmetController::busyLog));
    EXPECT_TRUE(controller->state().isLoading) << "the refused Submit leaves the send under way";
    h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    // Counted again after the first send has finished: the refused submit() was dropped, not kept
    // for later.
    EXPECT_EQ(h.fake.http.sent().size(), 1);
    EXPECT_EQ(h.fake.dialogs.openDialogs(), QStringList {Dialogs::acknowledgementDialogName});
}

TEST_F(ContactDolmetControllerTest, LeavingTheFormStopsItsSpeech)
{
    h.fake.speech.speechDurationMs = -1;
    controller->onPickerRowFocused(2);
    h.fake.transcript.clear();
    // Destroying the controller is what leaving the form means here. The fixture's own reset()
    // then finds nothing left to destroy.
    controller.reset();
    EXPECT_EQ(h.fake.transcript.take(), QStringList {QStringLiteral("stop speech")});
}

} // namespace
