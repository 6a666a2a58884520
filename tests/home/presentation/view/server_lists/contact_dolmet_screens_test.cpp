/*
 * Runs the list and details screens of contact requests against a loopback server whose answers
 * are scripted by each test. A screen starts its fetch when it is constructed, so the answer has
 * to be registered first, and the widgets are read only after waitUntil has seen the reply take
 * effect. Keys are sent straight to a widget, and their effect is read from the fake navigator,
 * the fake dialogs, the speech transcript or the requests the server received. Most screens are
 * never shown, which is why visibility is asked relative to the screen.
 */
#include "home/presentation/view/server_lists/contact_dolmet_details_screen.h"
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"
#include "home/presentation/view/server_lists/status_badge.h"

#include "app_services.h"
#include "core/util/route_names.h"
#include "home/presentation/view/route_generator.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/common/accessibility.h"
#include "support/server_harness.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QTest>

namespace {

using Request = LoopbackServer::Request;
using Answer = LoopbackServer::Answer;
using Colour = ContactDolmetDetailsController::StatusColour;

// The list is fetched from this path. One request adds its id, as in "/8", and cancelling it adds
// "/8/cancel".
const QString complaints = QStringLiteral("/api/v2/complaints");

// One request as the server sends it. The id 12 gives the unique id "R12", which the screens show
// as "#R12". The lesson name is sent whatever the title says, so a screen that hides it must
// decide that from the reason. The two spaces in the default title belong to the text and are
// compared as they are.
QJsonObject complaint(int id, const QString& status, const QString& title = QStringLiteral("App  related issue"))
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("unique_id"), QStringLiteral("R%1").arg(id)},
        {QStringLiteral("title"), title}, {QStringLiteral("description"), QStringLiteral("The sound stops")},
        {QStringLiteral("status"), status}, {QStringLiteral("lesson_name"), QStringLiteral("Home row")},
        {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")}};
}

// The total equals the number of items, so the answer announces nothing beyond the rows it
// carries.
Answer listOf(const QJsonArray& items)
{
    return Answer::json(QJsonObject {{QStringLiteral("data"),
        QJsonObject {{QStringLiteral("complaints"), items}, {QStringLiteral("total_count"), items.size()}}}});
}

// Unlike the list, the details carry a single object under "complaint", in the singular.
Answer detailsOf(const QJsonObject& request)
{
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("complaint"), request}}}});
}

// Sends both halves of a key stroke directly to the target, without regard to focus or an active
// window, so it also works on a screen that was never shown. sendEvent returns after the handlers
// have run, which lets the event live on the stack and the caller check the effect at once.
void pressOn(QWidget* target, Qt::Key key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Finds a widget inside the tile of a row. Without a name the first child of the type is taken,
// which suits the badge; labels need their object name. A row without a tile gives null, so
// callers assert before using the result.
template <typename Widget>
Widget* inRow(const QListWidget& rows, int row, const QString& name = QString())
{
    QWidget* tile = rows.itemWidget(rows.item(row));
    return tile ? tile->findChild<Widget*>(name) : nullptr;
}

class ContactDolmetScreensTest : public ::testing::Test {
protected:
    // Each test gets a new harness. It outlives the screens, which are locals of the test bodies.
    ServerHarness harness;

    // Only puts the list's route on the fake navigator's stack, so that a later pop has a route to
    // return to. It builds no screen; the tests do that themselves.
    void openList() { harness.fake.navigator.push(Route(RouteNames::contactDolmetStatusList), nullptr, {}); }
    bool detailsShown(ContactDolmetDetailsScreen& screen)
    {
        // True once the first load is over, whether it succeeded or failed: the test with the 404
        // answer waits here too. Callers assert it, because the field accessors are read right
        // afterwards.
        return waitUntil([&] { return screen.controller().state().isInitialised && !screen.controller().state().isLoading; });
    }
};

TEST_F(ContactDolmetScreensTest, ARowShowsTheNumberTheReasonAColouredBadgeAndTheDay)
{
    // The second row has a status that falls to grey and a title with tags in it, to show that
    // both are passed on as plain text.
    harness.server.answer(QStringLiteral("GET"), complaints,
        listOf({complaint(12, QStringLiteral("Pending")), complaint(13, QStringLiteral("on_hold"), QStringLiteral("<b>Bold</b>"))}));
    ContactDolmetStatusListScreen screen(harness.useCases);
    // Read before waitUntil lets events run, so the reply has not been handled yet.
    EXPECT_TRUE(screen.isShowingProgress()) << "the first fetch shows the progress";
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 2; }));

    const struct {
        int row;
        QString heading;
        QString status;
        Colour colour;
    } cases[] {
        {0, QStringLiteral("#R12 \n \n App  related issue"), QStringLiteral("Pending"), Colour::orange},
        {1, QStringLiteral("#R13 \n \n <b>Bold</b>"), QStringLiteral("on_hold"), Colour::grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QLabel* heading = inRow<QLabel>(screen.rows(), c.row, QStringLiteral("heading"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), c.heading);
        EXPECT_EQ(heading->textFormat(), Qt::PlainText) << "server text is never markup";
        StatusBadge* badge = inRow<StatusBadge>(screen.rows(), c.row);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->text(), c.status) << "as received";
        EXPECT_EQ(badge->fill(), StatusBadge::colourOf(c.colour));
        QLabel* createdOn = inRow<QLabel>(screen.rows(), c.row, QStringLiteral("createdOn"));
        ASSERT_TRUE(createdOn);
        // The server's 2024-03-05 is shown month first, with the day padded to two places by a
        // space and the month left unpadded.
        EXPECT_EQ(createdOn->text(), QStringLiteral("3/ 5/2024"));
        // simplified() also folds the double space, but it is applied to the heading alone. Row 0
        // reads "#R12 App related issue, Status: Pending, Created on :3/ 5/2024", with the padding
        // of the date kept.
        EXPECT_EQ(screen.rows().item(c.row)->data(Qt::AccessibleTextRole).toString(),
            c.heading.simplified() + QStringLiteral(", Status: ") + c.status + QStringLiteral(", Created on :3/ 5/2024"))
            << "one line: the heading's line breaks would be read as lines of their own";
    }
    // The screen is not shown, so isVisible() would be false for both buttons. isVisibleTo tells
    // whether a button would appear along with the screen.
    EXPECT_TRUE(screen.floatingCreateButton().isVisibleTo(&screen));
    EXPECT_FALSE(screen.emptyListCreateButton().isVisibleTo(&screen));
}

TEST_F(ContactDolmetScreensTest, TheColoursOfTheStatusesDiffer)
{
    const QList<Colour> all {Colour::orange, Colour::blue, Colour::red, Colour::green, Colour::grey};
    QSet<QRgb> colours;
    for (const Colour colour : all)
        colours.insert(StatusBadge::colourOf(colour).rgb());
    // Equal colours collapse in the set, so five entries mean five distinct ones. Transparency is
    // left out by rgb(): two colours that differ only in that would count as one.
    EXPECT_EQ(colours.size(), all.size());
}

TEST_F(ContactDolmetScreensTest, AnEmptyListOffersCreateRequestAndASentRequestShowsUpInIt)
{
    int served = 0;
    // The first fetch finds nothing and each later one finds a single request, so the row can
    // appear only after a reload. The counter tells how many fetches there were.
    harness.server.respond(QStringLiteral("GET"), complaints, [&served](const Request&) {
        ++served;
        return served == 1 ? listOf({}) : listOf({complaint(1, QStringLiteral("pending"))});
    });
    openList();
    ContactDolmetStatusListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return !screen.shownMessage().isEmpty(); }));
    EXPECT_EQ(screen.shownMessage(), QStringLiteral("Request list is empty"));
    ASSERT_TRUE(screen.emptyListCreateButton().isVisibleTo(&screen));
    EXPECT_EQ(screen.emptyListCreateButton().text(), QStringLiteral("Create Request"));

    // Left with the back action: nothing is loaded again.
    pressOn(&screen.emptyListCreateButton(), Qt::Key_Return);
    ASSERT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmet);
    // An invalid value stands for leaving without a result. The pop further down passes true, and
    // only that may trigger a reload.
    harness.fake.navigator.pop(QVariant());
    // Runs whatever the return may have queued before the count is read. A stray fetch that came
    // later would still be caught by the final count of 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(served, 1);

    // Sent and acknowledged: the list comes again, with the new request.
    pressOn(&screen.emptyListCreateButton(), Qt::Key_Return);
    ASSERT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmet);
    harness.fake.navigator.pop(QVariant(true));
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 1; }));
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(screen.shownMessage().isEmpty());
    // The reload has to begin at the first page again instead of asking for the page after the one
    // already loaded.
    EXPECT_EQ(harness.server.requestsTo(complaints).last().query.queryItemValue(QStringLiteral("page_no")), QStringLiteral("1"));
}

TEST_F(ContactDolmetScreensTest, AFailureSaysSoWithoutCreateRequest)
{
    // A failed fetch and an empty list both leave the screen without rows. The message and the
    // button must keep them apart: creating a request is offered only when the list is known to be
    // empty.
    harness.server.answer(QStringLiteral("GET"), complaints, Answer::json(QJsonObject {}, 500));
    ContactDolmetStatusListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return !screen.shownMessage().isEmpty(); }));
    EXPECT_EQ(screen.shownMessage(), ServerListPage::failureText);
    EXPECT_FALSE(screen.emptyListCreateButton().isVisibleTo(&screen));
}

TEST_F(ContactDolmetScreensTest, EnterOnARowOpensItsRequest)
{
    harness.server.answer(QStringLiteral("GET"), complaints,
        listOf({complaint(31, QStringLiteral("resolved")), complaint(32, QStringLiteral("pending"))}));
    openList();
    ContactDolmetStatusListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 2; }));
    // The second row is chosen so that opening the first row regardless of the selection would
    // fail.
    screen.rows().setCurrentRow(1);
    pressOn(&screen.rows(), Qt::Key_Return);
    ASSERT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmetDetails);
    // The argument is the id, "32", and not the "R32" that the row displays. toString() makes the
    // check independent of whether a number or a text was stored.
    EXPECT_EQ(harness.fake.navigator.topArguments().value(RouteArguments::complaintId).toString(), QStringLiteral("32"));
}

TEST_F(ContactDolmetScreensTest, TheDetailsShowWhatTheStatusAndReasonAllow)
{
    // Three independent rules are crossed here. Deleting depends on the status being pending, in
    // either spelling; the lesson's name depends on the reason; the resolver's comment depends on
    // there being any text. The last case has a comment but no lesson, the third has both.
    const struct {
        const char* status;
        QString reason;
        QString comment;
        Colour colour;
        bool deletable;
        bool namesLesson;
    } cases[] {
        {"Pending", QStringLiteral("Lesson related issue"), QString(), Colour::orange, true, true},
        {"pending", QStringLiteral("App  related issue"), QString(), Colour::orange, true, false},
        {"in_progress", QStringLiteral("Lesson related issue"), QStringLiteral("We are on it"), Colour::blue, false, true},
        {"cancelled", QStringLiteral("App  related issue"), QString(), Colour::red, false, false},
        {"on_hold", QStringLiteral("Certificate related issue"), QStringLiteral("Waiting"), Colour::grey, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        QJsonObject request = complaint(8, QString::fromLatin1(c.status), c.reason);
        request.insert(QStringLiteral("resolve_comment"), c.comment);
        // The request is captured by copy because the server keeps the handler after this turn of
        // the loop has ended and its local is gone.
        harness.server.respond(QStringLiteral("GET"), complaints + QStringLiteral("/8"), [request](const Request&) { return detailsOf(request); });
        ContactDolmetDetailsScreen screen(8, harness.useCases);
        ASSERT_TRUE(detailsShown(screen));
        EXPECT_TRUE(screen.shownMessage().isEmpty());
        EXPECT_EQ(screen.number()->text(), QStringLiteral("#R8"));
        EXPECT_EQ(screen.reason()->toPlainText(), c.reason);
        EXPECT_EQ(screen.description()->toPlainText(), QStringLiteral("The sound stops"));
        ASSERT_TRUE(screen.badge());
        EXPECT_EQ(screen.badge()->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(screen.badge()->fill(), StatusBadge::colourOf(c.colour));
        // A part that does not apply is absent, with a null accessor, and not merely hidden.
        EXPECT_EQ(screen.deleteRequest() != nullptr, c.deletable);
        // Asserted rather than expected, since the next block dereferences the pointer when the
        // case names a lesson.
        ASSERT_EQ(screen.lessonName() != nullptr, c.namesLesson);
        if (c.namesLesson) {
            EXPECT_EQ(screen.lessonName()->text(), QStringLiteral("Home row"));
        }
        ASSERT_EQ(screen.resolverComment() != nullptr, !c.comment.isEmpty());
        if (!c.comment.isEmpty()) {
            EXPECT_EQ(screen.resolverComment()->text(), c.comment);
        }
    }
}

TEST_F(ContactDolmetScreensTest, TabReachesEveryPartOfTheRequestAndEachSaysWhatItIs)
{
    // This combination fills every optional field. The delete button is missing because the
    // request is no longer pending, so it is not among the stops below.
    QJsonObject request = complaint(8, QStringLiteral("in_progress"), QStringLiteral("Lesson related issue"));
    request.insert(QStringLiteral("resolve_comment"), QStringLiteral("We are on it"));
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/8"), detailsOf(request));
    // Focus and Tab need a real, active window, unlike the keys sent directly in the other tests.
    // The window owns the screen as its child and deletes it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new ContactDolmetDetailsScreen(8, harness.useCases, &window);
    layout->addWidget(screen);
    window.resize(900, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, busyMachineLimitMs));
    ASSERT_TRUE(detailsShown(*screen));
    QWidget* title = screen->findChild<QWidget*>(QStringLiteral("title"));
    ASSERT_TRUE(title);
    ASSERT_EQ(QApplication::focusWidget(), title) << "the title has the focus first: the fields do not say where the learner is";

    // Once round with Tab: each stop is named for a screen reader, but the lesson's name, which the
    // screen speaks itself.
    QStringList stops;
    // Seven stops are expected, and the eighth Tab returns to the title and ends the loop. The
    // limit of 20 makes a focus chain that never comes back fail in the comparison instead of
    // hanging.
    for (int i = 0; i < 20; ++i) {
        // Emptied before every Tab, so the lines read below belong to the stop just reached.
        harness.fake.transcript.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        if (now == title)
            break;
        const QStringList said = harness.fake.transcript.lines().filter(QStringLiteral("say "));
        const QAccessibleInterface* told = QAccessible::queryAccessibleInterface(now);
        // For a widget hidden from the screen reader, the text between the first pair of quotes in
        // the spoken line is taken, giving "spoken: Home row". For the others the accessible name
        // is used, and a missing interface leaves an empty entry that fails the comparison.
        stops << (isKeptOutOfAccessibilityTree(now) ? QStringLiteral("spoken: ") + said.join(u'|').section(u'"', 1, 1)
                                                    : told ? told->text(QAccessible::Name) : QString());
    }
    EXPECT_EQ(stops.join(u'\n').toStdString(),
        QStringList({QStringLiteral("#R8"), QStringLiteral("reason"), QStringLiteral("spoken: Home row"),
                        QStringLiteral("reason description"), QStringLiteral("Status: "), QStringLiteral("in_progress"),
                        QStringLiteral("Resolver Comment: We are on it")})
            .join(u'\n')
            .toStdString());
}

TEST_F(ContactDolmetScreensTest, DetailsThatCannotBeFetchedSaySo)
{
    // The load must end even when the server has no such request, or the wait below would run out.
    // The message is the same constant that the list shows for its failures.
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/8"), Answer::json(QJsonObject {}, 404));
    ContactDolmetDetailsScreen screen(8, harness.useCases);
    ASSERT_TRUE(detailsShown(screen));
    EXPECT_EQ(screen.shownMessage(), ServerListPage::failureText);
}

TEST_F(ContactDolmetScreensTest, TheLessonNameIsSpokenWhenItsFieldGetsTheFocus)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/8"),
        detailsOf(complaint(8, QStringLiteral("pending"), QStringLiteral("Lesson related issue"))));
    ContactDolmetDetailsScreen screen(8, harness.useCases);
    ASSERT_TRUE(detailsShown(screen));
    ASSERT_TRUE(screen.lessonName());
    harness.fake.transcript.clear();
    // The screen has no window and cannot get real focus, so the event that would announce it is
    // delivered by hand.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(screen.lessonName(), &focusIn);
    const QStringList said = harness.fake.transcript.lines().filter(QStringLiteral("say "));
    // Exactly one line: speaking the name twice for one arrival of the focus would be as wrong as
    // silence.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\"Home row\"")));

    // Back on the field while the name is still spoken: it starts again, from the beginning.
    ASSERT_TRUE(harness.fake.speech.isSpeaking());
    harness.fake.transcript.clear();
    QApplication::sendEvent(screen.lessonName(), &focusIn);
    // Two lines in this order, first the stop and then the name. The other way round, the stop
    // would cut off the new speech.
    ASSERT_EQ(harness.fake.transcript.lines().size(), 2);
    EXPECT_EQ(harness.fake.transcript.lines().first(), QStringLiteral("stop speech"));
    EXPECT_TRUE(harness.fake.transcript.lines().last().endsWith(QStringLiteral("\"Home row\"")));
}

TEST_F(ContactDolmetScreensTest, DeleteRequestThenOkGoesBackWithAResultAndAClickOutsideKeepsTheScreen)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/8"), detailsOf(complaint(8, QStringLiteral("pending"))));
    int tries = 0;
    // The first cancellation fails and every later one succeeds, so one handler serves the three
    // presses below.
    harness.server.respond(QStringLiteral("PATCH"), complaints + QStringLiteral("/8/cancel"), [&tries](const Request&) {
        if (++tries == 1)
            return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("busy")}}, 500);
        return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}});
    });
    openList();
    // Stays empty until the route is closed, which keeps "not closed yet" apart from "closed with
    // an invalid value".
    std::optional<QVariant> closedWith;
    // The route is pushed by hand because the screen is built directly. The screen's own pop then
    // has a route to remove and a callback that receives its result.
    harness.fake.navigator.push(Routes::contactDolmetDetails(8), &harness.context, [&](const QVariant& r) { closedWith = r; });
    ContactDolmetDetailsScreen screen(8, harness.useCases);
    ASSERT_TRUE(detailsShown(screen));
    ASSERT_TRUE(screen.deleteRequest());

    // A failed cancellation: nothing is shown and the button stays.
    pressOn(screen.deleteRequest(), Qt::Key_Return);
    // Both conditions are needed. The counter shows that the server was asked, and the loading
    // flag shows that the screen has finished with the answer.
    ASSERT_TRUE(waitUntil([&] { return tries == 1 && !screen.controller().cancelState().isLoading; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.fake.dialogs.hasDialog());
    // The button is fetched from the screen again before each press instead of being kept in a
    // variable, so the test does not depend on the same widget living on.
    ASSERT_TRUE(screen.deleteRequest());

    // Accepted, then the dialog closed another way: the screen stays with the old status.
    pressOn(screen.deleteRequest(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(harness.fake.dialogs.topText(), QStringLiteral("Request Cancelled Successfully"));
    // Answering without a button stands for a dialog closed by other means. Only OK may leave the
    // screen.
    harness.fake.dialogs.answer();
    EXPECT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmetDetails);
    // The server has accepted the cancellation by now, yet the old status remains, since the
    // details are not loaded again. The button remains too, which allows the third press.
    EXPECT_EQ(screen.badge()->text(), QStringLiteral("pending"));
    ASSERT_TRUE(screen.deleteRequest());

    pressOn(screen.deleteRequest(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    harness.fake.dialogs.answer(QStringLiteral("OK"));
    // The details route is popped once and the list beneath it is on top again.
    EXPECT_EQ(harness.fake.navigator.routeStack(), QStringList {RouteNames::contactDolmetStatusList});
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_EQ(*closedWith, QVariant(true));
}

TEST_F(ContactDolmetScreensTest, TheRouteTableOpensTheListAndTheDetailsOfANumberedRequestOnly)
{
    // Registered before the pages are built, for both paths they fetch from.
    harness.server.respond(QStringLiteral("GET"), complaints, [](const Request&) { return listOf({}); });
    harness.server.respond(QStringLiteral("GET"), complaints + QStringLiteral("/8"),
        [](const Request&) { return detailsOf(complaint(8, QStringLiteral("pending"))); });
    // The pages get their services from here and not from harness.useCases. They still reach the
    // harness's server, as the wait at the end shows.
    AppServices services;
    const RouteGenerator routes(services);
    const auto list = routes.generateRoute(Route(RouteNames::contactDolmetStatusList));
    EXPECT_TRUE(dynamic_cast<ContactDolmetStatusListScreen*>(list.get())) << list->metaObject()->className();
    const auto details = routes.generateRoute(Routes::contactDolmetDetails(8));
    auto* screen = dynamic_cast<ContactDolmetDetailsScreen*>(details.get());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->controller().requestId(), 8);
    // The id becomes part of a request path, so only a plain number may pass. "8/cancel" would
    // otherwise lead to the path that cancels request 8, and "../8" would leave the folder of
    // requests. No text and a spelled-out number are refused as well.
    for (const char* id : {"8/cancel", "../8", "", "eight"}) {
        SCOPED_TRACE(id);
        const auto page = routes.generateRoute(
            Route(RouteNames::contactDolmetDetails, {{RouteArguments::complaintId, QString::fromLatin1(id)}}));
        EXPECT_TRUE(dynamic_cast<ErrorRouteScreen*>(page.get()));
    }
    // Building the valid details page is enough to start its fetch. The wait lasts until the
    // server has received it, which also ties the page to the id in its route.
    ASSERT_TRUE(waitUntil([&] { return harness.server.requestsTo(complaints + QStringLiteral("/8")).size() == 1; }));
}

} // namespace
