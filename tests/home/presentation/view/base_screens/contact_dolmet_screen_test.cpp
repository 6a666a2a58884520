/*
 * Takes the contact form from the choice of a reason through the lesson search and the picker to
 * the sent complaint, and checks what is shown, focused, spoken and returned. The fixture puts the
 * lessons into a global list, pushes the form's route on the fake navigator with a callback for
 * its result, and then builds and activates the screen. The tests work through its helpers and the
 * real alerts. Delayed speech and framing run on a fake scheduler that the tests advance by hand,
 * and server answers must be registered before the form is submitted.
 */
#include "home/presentation/view/base_screens/contact_dolmet_screen.h"

#include "account_form_support.h"

#include "app_services.h"
#include "core/platform/keyboard_hub.h"
#include "core/util/common_function_util.h"
#include "core/util/route_names.h"
#include "home/presentation/view/components/lesson_picker_dialog.h"
#include "home/presentation/view/components/reason_dropdown.h"
#include "home/presentation/view/route_generator.h"
#include "support/course_lessons.h"
#include "support/busy_machine.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolButton>

using Answer = LoopbackServer::Answer;

namespace {

const QString complaintsPath = QStringLiteral("/api/v2/complaints");
// The reason that opens the lesson section; the tests that need the search or the picker choose it
// first.
const QString lessonIssue = QStringLiteral("Lesson related issue");


// Goes through the platform's keyboard hub and not through a Qt key event, which is how the picker
// test closes its dialog. The press is followed by its release, so the hub is not left with a key
// held down.
void pressEscapeKey()
{
    for (const KeyEvent::Type type : {KeyEvent::Type::Down, KeyEvent::Type::Up}) {
        KeyEvent event;
        event.type = type;
        event.logicalKey = LogicalKeys::escape;
        Platform::current().keyboard->dispatch(event);
    }
}

Answer accepted()
{
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}});
}

struct FormFixture {
    AccountHarness h;
    LogCapture log;
    // Tells three outcomes apart: empty while the form is open, an invalid QVariant when it was
    // left without a result, and true after a confirmed request.
    std::optional<QVariant> closedWith;
    std::unique_ptr<ContactDolmetScreen> screen;

    explicit FormFixture(QList<LessonTableData> lessons = courseLessons())
    {
        // The lessons are in place before the screen is constructed, so a test chooses its course
        // through the constructor's argument.
        Constants::listOfLessonTableData = std::move(lessons);
        // The push only registers the route and its callback; the screen itself is built below.
        // When the route is popped, its result lands in closedWith.
        h.fake.navigator.push(Route(RouteNames::contactDolmet), &h.context,
            [this](const QVariant& result) { closedWith = result; });
        screen = std::make_unique<ContactDolmetScreen>(h.useCases);
        screen->show();
        screen->activateWindow();
        // The tests read QApplication::focusWidget(), which is null unless a window of the
        // application is active, so the fixture waits for a real activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get(), busyMachineLimitMs));
        h.fake.transcript.clear();
    }
    ~FormFixture()
    {
        // The screen goes first, while the harness and the lessons it works on still exist.
        screen.reset();
        // The list is global and would otherwise carry over into the next test.
        Constants::listOfLessonTableData.clear();
    }

    void chooseReason(const QString& reason)
    {
        screen->reasonDropdown().choose(reason);
        // Lets work queued by the choice run, so a test sees the form after it has settled.
        QCoreApplication::processEvents();
    }
    void typeSearch(const QString& digits)
    {
        // The digits are added to what the field already holds: "3" followed by "4" searches for
        // "34".
        typeInto(&screen->searchField(), digits);
    }
    void typeDescription(const QString& text)
    {
        screen->descriptionField().setFocus();
        QTest::keyClicks(&screen->descriptionField(), text);
    }
    void submit()
    {
        screen->submitButton().setFocus();
        QTest::keyClick(&screen->submitButton(), Qt::Key_Return);
    }
    LessonPickerDialog* picker() const
    {
        // Null without a dialog and also when the top dialog is another one, such as an alert.
        return qobject_cast<LessonPickerDialog*>(h.fake.navigator.dialogWidget());
    }
    QString say(const QString& text) const
    {
        // Both values go into one arg() call, which fills the places in a single pass, so a
        // percent sign in the text is not taken for a place.
        return QStringLiteral("say %1 0.5 \"%2\"").arg(CommonFunctionUtil::getForCurrentLanguageTTS(true), text);
    }
    QStringList spoken()
    {
        // take() also empties the transcript, so each call returns only what was spoken since the
        // last one. Some tests call it just to drop earlier speech.
        return h.fake.transcript.take().filter(QRegularExpression(QStringLiteral("^say ")));
    }
};

} // namespace

// Asks the route generator directly, without the fixture, and checks only the type of the widget
// it returns.
TEST(ContactDolmetScreen, TheRouteTableBuildsTheForm)
{
    AccountHarness h;
    AppServices services;
    const std::unique_ptr<QWidget> route = RouteGenerator(services).generateRoute(RouteNames::contactDolmet);
    EXPECT_NE(qobject_cast<ContactDolmetScreen*>(route.get()), nullptr);
}

TEST(ContactDolmetScreen, TheLessonSectionShowsOnlyForALessonReasonAndTheFocusStaysOnTheReason)
{
    FormFixture f;
    EXPECT_FALSE(f.screen->showsLessonSection());
    EXPECT_FALSE(f.screen->searchField().isVisible());
    f.screen->reasonDropdown().setFocus();
    f.chooseReason(lessonIssue);
    EXPECT_TRUE(f.screen->searchField().isVisible());
    EXPECT_TRUE(f.screen->lessonField().isVisible());
    EXPECT_FALSE(f.screen->noLessonsField().isVisible());
    QCoreApplication::processEvents(); // a focus move queued by the choice would have run by now
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->reasonDropdown().comboBox()) << "the learner may go on choosing";
    f.chooseReason(QStringLiteral("Certificate related issue"));
    EXPECT_FALSE(f.screen->searchField().isVisible());
}

TEST(ContactDolmetScreen, TabVisitsReasonSearchLessonDescriptionAndSubmitInThatOrder)
{
    FormFixture f;
    // The search and lesson fields are shown only for a lesson reason, so without this choice Tab
    // could not stop at them.
    f.chooseReason(lessonIssue);
    f.screen->reasonDropdown().setFocus();
    const QList<QWidget*> expected {&f.screen->searchField(), &f.screen->lessonField(), &f.screen->descriptionField(),
        &f.screen->submitButton()};
    for (QWidget* next : expected) {
        // The key goes to whatever has the focus in the application, so one wrong stop also shifts
        // those that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST(ContactDolmetScreen, ASearchShowsItsLessonOrNoLessonsFound)
{
    FormFixture f;
    f.chooseReason(lessonIssue);
    f.typeSearch(QStringLiteral("3"));
    EXPECT_EQ(f.screen->lessonField().text(), QStringLiteral("3-Name"));
    // The letter is dropped and the 4 joins the 3 already there. No lesson has the number 34, so
    // the message takes the place of the lesson field.
    f.typeSearch(QStringLiteral("a4"));
    EXPECT_EQ(f.screen->searchField().text(), QStringLiteral("34")) << "digits only";
    EXPECT_TRUE(f.screen->noLessonsField().isVisible());
    EXPECT_FALSE(f.screen->lessonField().isVisible());
    EXPECT_EQ(f.screen->noLessonsField().announcedText(), QStringLiteral("No lessons found"));
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->searchField()) << "typing goes on";
    // Only the 5 still fits behind "34"; the 6 would be a fourth digit.
    f.typeSearch(QStringLiteral("56"));
    EXPECT_EQ(f.screen->searchField().text(), QStringLiteral("345")) << "three digits at most";

    // With no match there is no lesson: the check asks for one and the number is typed again.
    f.typeDescription(QStringLiteral("text"));
    // With a reason and a description filled in, the missing lesson is the only check left to
    // fail.
    f.submit();
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Please select lesson"));
    pressOkay(f.h);
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->searchField());
    EXPECT_TRUE(f.h.fake.http.sent().isEmpty());
}

TEST(ContactDolmetScreen, ACourseWithoutLessonsShowsNoLessonsFound)
{
    FormFixture f(QList<LessonTableData> {});
    f.chooseReason(lessonIssue);
    EXPECT_TRUE(f.screen->noLessonsField().isVisible());
    EXPECT_FALSE(f.screen->lessonField().isVisible());
}

// The checks run in the order reason, lesson, description, and the first failure is the one shown.
// The test fills in one entry after another, so each submit gets one check further.
TEST(ContactDolmetScreen, EachFailedCheckFocusesItsField)
{
    FormFixture f;
    f.submit();
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Please select your reason"));
    pressOkay(f.h);
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->reasonDropdown().comboBox());

    f.chooseReason(lessonIssue);
    f.h.fake.transcript.clear();
    f.submit();
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Please select lesson"));
    pressOkay(f.h);
    // With no search typed the lesson field is visible and takes the focus; after a search without
    // a match the search field takes it instead.
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->lessonField());
    EXPECT_EQ(f.spoken(), QStringList {f.say(QStringLiteral("Select Lesson,tap to activate"))});

    f.typeSearch(QStringLiteral("3"));
    // Blanks alone count as no description, although leading blanks before real text are sent as
    // typed.
    f.typeDescription(QStringLiteral("   "));
    f.submit();
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Please enter your complaint details"));
    pressOkay(f.h);
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->descriptionField());
}

TEST(ContactDolmetScreen, EnterOnTheLessonFieldOpensThePickerOfEveryLessonFramedOnTheOneInTheField)
{
    FormFixture f;
    f.chooseReason(lessonIssue);
    f.typeSearch(QStringLiteral("12"));
    f.screen->lessonField().setFocus();
    f.h.fake.transcript.clear();
    QTest::keyClick(&f.screen->lessonField(), Qt::Key_Return);
    LessonPickerDialog* picker = f.picker();
    ASSERT_NE(picker, nullptr);
    QListWidget& list = picker->list();
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text();
    EXPECT_EQ(rows, (QStringList {QStringLiteral("1.Home row"), QStringLiteral("10.Tens"), QStringLiteral("12.Basics"),
                        QStringLiteral("3.Name")}))
        << "every lesson, not only the one the search kept";
    // The frame starts on row 0 and moves to the lesson in the field, row 2 for number 12, only
    // after 100 ms on the fake scheduler. The move is silent.
    EXPECT_EQ(f.screen->controller().highlightedIndex(), 0);
    f.h.fake.scheduler.advance(100);
    EXPECT_EQ(f.screen->controller().highlightedIndex(), 2);
    EXPECT_TRUE(f.spoken().isEmpty());

    picker->show(); // the fake navigator builds dialogs without showing them
    list.setFocus();
    // The frame on row 2 does not move the list's own current row: the first Down lands on row 0
    // and the second on row 1, as the two spoken lines show.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(f.screen->controller().highlightedIndex(), 1);
    EXPECT_EQ(f.spoken(), (QStringList {f.say(QStringLiteral("1Home row")), f.say(QStringLiteral("10Tens"))}));
    // The third Down reaches row 2, lesson 12; its speech is dropped so that only the speech after
    // the choice is compared.
    QTest::keyClick(&list, Qt::Key_Down);
    f.spoken();
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(f.h.fake.navigator.hasDialog()) << "choosing closes the picker";
    EXPECT_EQ(f.screen->lessonField().text(), QStringLiteral("12-Basics"));
    EXPECT_EQ(f.screen->searchField().text(), QString());
    // The focus is put elsewhere on purpose, so that its return to the lesson field can be seen.
    f.screen->submitButton().setFocus();
    // One millisecond before the 200 are over nothing may be spoken; the next one brings both the
    // focus and the speech.
    f.h.fake.scheduler.advance(199);
    EXPECT_TRUE(f.spoken().isEmpty());
    f.h.fake.scheduler.advance(1);
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->lessonField());
    EXPECT_EQ(f.spoken(), QStringList {f.say(QStringLiteral("Selected Lesson 12-Basics"))});
}

TEST(ContactDolmetScreen, TheLessonFieldSpeaksWhenTheLearnerReachesItNotWhenTheWindowComesBack)
{
    FormFixture f;
    f.chooseReason(lessonIssue);
    f.typeSearch(QStringLiteral("10"));
    f.spoken();
    struct Case {
        Qt::FocusReason reason;
        QStringList said;
    };
    const Case cases[] {
        {Qt::TabFocusReason, {f.say(QStringLiteral("Selected Lesson 10-Tens"))}},
        {Qt::OtherFocusReason, {f.say(QStringLiteral("Selected Lesson 10-Tens"))}},
        {Qt::ActiveWindowFocusReason, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        // The event is sent directly to set its reason exactly; really moving the focus would
        // leave the reason to Qt and the window system. A focus that returns with the window must
        // stay silent.
        QFocusEvent focusIn(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(&f.screen->lessonField(), &focusIn);
        EXPECT_EQ(f.spoken(), c.said);
    }
}

TEST(ContactDolmetScreen, AChosenLessonIsSpokenEvenWhenTheFieldKeptTheFocus)
{
    FormFixture f;
    f.chooseReason(lessonIssue);
    // The field has the focus before the picker opens and still has it after the choice, so the
    // speech cannot depend on the focus arriving from another widget.
    f.screen->lessonField().setFocus();
    QTest::mouseClick(&f.screen->lessonField(), Qt::LeftButton);
    LessonPickerDialog* picker = f.picker();
    ASSERT_NE(picker, nullptr) << "a click on the field opens the picker";
    // Row 3 is lesson 3: the list runs 1, 10, 12, 3. The speech this selection causes is dropped
    // before Space makes the choice.
    picker->list().setCurrentRow(3);
    f.spoken();
    QTest::keyClick(&picker->list(), Qt::Key_Space);
    EXPECT_FALSE(f.h.fake.navigator.hasDialog());
    EXPECT_EQ(f.screen->focusWidget(), &f.screen->lessonField());
    f.h.fake.scheduler.advance(200);
    EXPECT_EQ(f.spoken(), QStringList {f.say(QStringLiteral("Selected Lesson 3-Name"))});
}

TEST(ContactDolmetScreen, ThePickerOpensByItsArrowAndEscapeLeavesItWithoutAChoice)
{
    FormFixture f;
    f.chooseReason(lessonIssue);
    f.screen->findChild<QToolButton*>(QStringLiteral("lessonArrow"))->click();
    LessonPickerDialog* picker = f.picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(f.h.fake.navigator.dialogStack(), QStringList {LessonPickerDialog::dialogName});
    f.h.fake.scheduler.advance(100);
    EXPECT_EQ(f.screen->controller().highlightedIndex(), 0) << "an empty field frames the first lesson";
    pressEscapeKey();
    EXPECT_FALSE(f.h.fake.navigator.hasDialog());
    EXPECT_EQ(f.screen->lessonField().text(), QString());
    EXPECT_FALSE(f.screen->controller().selectedLesson());
    // Escape closed only the picker: the form's route was not popped, so its callback has not run.
    EXPECT_FALSE(f.closedWith) << "the form stays";
}

TEST(ContactDolmetScreen, ASubmittedRequestIsConfirmedAndOkClosesTheFormWithTrue)
{
    FormFixture f;
    // The answer is held back until releaseHeld(), which keeps the form in its sending state long
    // enough to check the progress indicator.
    f.h.server.answer(QStringLiteral("POST"), complaintsPath, Answer::held(accepted()));
    f.chooseReason(lessonIssue);
    f.typeSearch(QStringLiteral("3"));
    f.typeDescription(QStringLiteral("  no sound"));
    f.submit();
    ASSERT_TRUE(f.h.server.waitForRequests(1));
    EXPECT_TRUE(f.screen->progress().isVisible());
    const QJsonObject complaint = f.h.server.requests().first().json.toObject().value(QLatin1String("complaint")).toObject();
    // The lesson goes out by its id, L3, and not as the "3-Name" of the field, and the leading
    // blanks of the description are kept.
    EXPECT_EQ(complaint,
        (QJsonObject {{QStringLiteral("title"), lessonIssue}, {QStringLiteral("description"), QStringLiteral("  no sound")},
            {QStringLiteral("lesson_id"), QStringLiteral("L3")}}));
    f.h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_FALSE(f.screen->progress().isVisible());
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Request Submitted Successfully"));
    EXPECT_EQ(alertTitle(f.h), QString()) << "no title";
    // The confirmation alone does not close the form; the result arrives only with Okay.
    EXPECT_FALSE(f.closedWith);
    pressOkay(f.h);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(f.closedWith);
    EXPECT_EQ(*f.closedWith, QVariant(true));
}

TEST(ContactDolmetScreen, ConfirmationClosedAnotherWayKeepsTheFormAndSubmitSendsAgain)
{
    FormFixture f;
    f.h.server.answer(QStringLiteral("POST"), complaintsPath, accepted());
    // This reason needs no lesson, so a description is enough to submit. The two blanks belong to
    // the reason's text and have to be kept for it to match.
    f.chooseReason(QStringLiteral("App  related issue"));
    f.typeDescription(QStringLiteral("it closes"));
    f.submit();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    // Closes the confirmation without Okay by handing over an invalid result, so the form stays
    // open with its text.
    f.h.fake.navigator.closeDialog(QVariant());
    EXPECT_FALSE(f.closedWith);
    EXPECT_EQ(f.screen->descriptionField().toPlainText(), QStringLiteral("it closes"));
    f.submit();
    // The first dialog is already closed, so this wait can end only with the confirmation of the
    // second request.
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(f.h.server.requests().size(), 2);
}

TEST(ContactDolmetScreen, AFailedSendShowsNothingAndTheIndicatorGoes)
{
    FormFixture f;
    f.h.server.answer(QStringLiteral("POST"), complaintsPath, Answer::held(Answer::json(QJsonObject {}, 500)));
    f.chooseReason(QStringLiteral("App  related issue"));
    f.typeDescription(QStringLiteral("text"));
    f.submit();
    ASSERT_TRUE(f.h.server.waitForRequests(1));
    EXPECT_TRUE(f.screen->progress().isVisible());
    f.h.server.releaseHeld();
    // A failure opens no dialog to wait for, so the end of the loading state marks that the answer
    // was handled.
    ASSERT_TRUE(waitUntil([&] { return !f.screen->controller().state().isLoading; }));
    EXPECT_FALSE(f.screen->progress().isVisible());
    // A dialog queued by the failure would open here, so the check after it is not made too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.h.fake.navigator.hasDialog());
    EXPECT_FALSE(f.closedWith);
}

TEST(ContactDolmetScreen, EscapeLeavesTheFormWithoutAResult)
{
    FormFixture f;
    f.typeDescription(QStringLiteral("half"));
    QTest::keyClick(&f.screen->descriptionField(), Qt::Key_Escape);
    // The optional is filled but its QVariant is invalid: the route was popped and no result was
    // passed.
    ASSERT_TRUE(f.closedWith);
    EXPECT_FALSE(f.closedWith->isValid());
}

TEST(ContactDolmetScreen, EnterInTheDescriptionMakesANewLine)
{
    FormFixture f;
    f.typeDescription(QStringLiteral("one"));
    // Return belongs to the text here and does not submit, unlike on the submit button or the
    // lesson field.
    QTest::keyClick(&f.screen->descriptionField(), Qt::Key_Return);
    QTest::keyClicks(&f.screen->descriptionField(), QStringLiteral("two"));
    EXPECT_EQ(f.screen->descriptionField().toPlainText(), QStringLiteral("one\ntwo"));
    // The controller's reasonText() follows the description, line break included; it is not the
    // reason chosen in the drop-down.
    EXPECT_EQ(f.screen->controller().reasonText(), QStringLiteral("one\ntwo"));
}
