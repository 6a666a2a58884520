/*
 * Drives the request list and request details controllers against a loopback HTTP server, with a
 * fake navigator, dialogs and speech. Free functions build the JSON answers and the fixture or the
 * test registers them. Constructing a controller starts its first fetch, so answers have to be
 * registered before that, and a test waits for the controller to settle before acting on it.
 * Results are read back from three places: the controller's state, the requests the server
 * recorded, and what the fakes show. The text and colour rules are static functions and are tested
 * without a server.
 */
#include "home/presentation/logic/server_lists/contact_dolmet_details_controller.h"
#include "home/presentation/logic/server_lists/contact_dolmet_status_list_controller.h"

#include "core/util/route_names.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cstdlib>
#include <ctime>

namespace {

using Request = LoopbackServer::Request;
using Answer = LoopbackServer::Answer;
using Colour = ContactDolmetDetailsController::StatusColour;

// The list's path. Details and cancellation append to it, as in "/9" and "/9/cancel". Request
// counts match the whole path, so a cancellation does not count as a fetch of the details.
const QString complaints = QStringLiteral("/api/v2/complaints");

// The id also appears in the number and the description, so a test can tell which request it got:
// 42 gives "R42" and "It stops at lesson 42". The two spaces in the default title belong to the
// data and are expected back unchanged.
QJsonObject complaint(int id, const QString& status = QStringLiteral("pending"), const QString& title = QStringLiteral("App  related issue"))
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("unique_id"), QStringLiteral("R%1").arg(id)},
        {QStringLiteral("title"), title}, {QStringLiteral("description"), QStringLiteral("It stops at lesson %1").arg(id)},
        {QStringLiteral("status"), status}, {QStringLiteral("lesson_name"), QStringLiteral("Home row")},
        {QStringLiteral("resolve_comment"), QString()}, {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")}};
}

// Answers one page of ten, with page_no counted from 1. With a count of 15, page 2 runs i from 10
// to 14 and returns ids 110 to 114. total_count stays 15 on each page, which is how the client can
// tell whether more pages exist.
Answer pageOf(const Request& request, int count)
{
    const int page = request.query.queryItemValue(QStringLiteral("page_no")).toInt();
    QJsonArray items;
    for (int i = (page - 1) * 10; i < count && items.size() < 10; ++i)
        items.append(complaint(100 + i));
    return Answer::json(QJsonObject {{QStringLiteral("data"),
        QJsonObject {{QStringLiteral("complaints"), items}, {QStringLiteral("total_count"), count}}}});
}

// Only wraps the object and does not check it, so a test can also pass a malformed request through
// the same envelope.
Answer detailsOf(const QJsonObject& request)
{
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("complaint"), request}}}});
}

Answer cancelled()
{
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}, {QStringLiteral("message"), QStringLiteral("ok")}});
}

// The log is captured for the whole test, so lines written while a controller is being constructed
// can be checked too.
class ContactDolmetControllersTest : public ::testing::Test {
protected:
    ServerHarness harness;
    LogCapture log;

    // The handler keeps a reference to the caller's variable, not a copy. Pass a local that
    // outlives the requests, declared before the controller, and not a literal. Changing the
    // variable changes the next answer.
    void serveRequests(const int& count)
    {
        harness.server.respond(QStringLiteral("GET"), complaints, [&count](const Request& r) { return pageOf(r, count); });
    }
    // Returns the raw page_no values in the order the requests arrived, so a test can see a reload
    // as a "1" following a "2".
    QStringList pagesAsked() const
    {
        QStringList pages;
        for (const Request& r : harness.server.requestsTo(complaints))
            pages << r.query.queryItemValue(QStringLiteral("page_no"));
        return pages;
    }
    // Looks only at isLoading, so it is meaningful just after a fetch has begun. Called before a
    // queued reload has started, it would succeed at once on the old state.
    bool settled(ContactDolmetStatusListController& controller)
    {
        return waitUntil([&] { return !controller.list().state().isLoading; });
    }
    // Also requires isInitialised, so a state in which the first fetch has not yet begun does not
    // pass for a finished one.
    bool settled(ContactDolmetDetailsController& controller)
    {
        return waitUntil([&] { return controller.state().isInitialised && !controller.state().isLoading; });
    }
    // The list on top of the lesson list, as the menu opens it.
    void openList() { harness.fake.navigator.push(Route(RouteNames::contactDolmetStatusList), nullptr, {}); }
};

// The heading is "#", the number, two line breaks with spaces around them, and the title. The
// double space inside the title has to survive, so the text must not be simplified or trimmed on
// the way.
TEST(ContactDolmetTexts, ARowHeadsWithTheNumberAndTheReasonAsTheyCame)
{
    ContactDolmetDetailsModel request;
    request.uniqueId = QStringLiteral("R12");
    request.title = QStringLiteral("App  related issue");
    EXPECT_EQ(ContactDolmetStatusListController::ticketHeading(request), QStringLiteral("#R12 \n \n App  related issue"));
}

// The space belongs to the separator after the month and is not padding for short days: a
// two-digit day has it too, as in "12/ 31/2024". Month and day carry no leading zero.
TEST(ContactDolmetTexts, TheDayIsWrittenMonthFirstAsTheServerWroteIt)
{
    // A zone where the evening of 5 March in UTC is already 6 March: the row keeps the 5th.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    // Makes the C library take up the new TZ. Kolkata is 5:30 ahead of UTC, so a conversion to
    // local time would turn 23:30 on 5 March into 05:00 on the 6th, and 20:00 on 31 December into
    // 01:30 on 1 January 2025.
    tzset();
    const struct {
        const char* createdAt;
        const char* shown;
    } cases[] {
        {"2024-03-05T10:00:00Z", "3/ 5/2024"},
        {"2024-03-05T23:30:00.000Z", "3/ 5/2024"},
        {"2024-12-31T20:00:00Z", "12/ 31/2024"},
        {"2025-01-09T00:00:00Z", "1/ 9/2025"},
    };
    // The dates go through the model's JSON parsing first, so both spellings of the time, with and
    // without milliseconds, are covered along with the formatting.
    for (const auto& c : cases) {
        const auto request = ContactDolmetDetailsModel::fromJson(
            QJsonObject {{QStringLiteral("created_at"), QString::fromLatin1(c.createdAt)}});
        EXPECT_EQ(ContactDolmetStatusListController::createdOnDate(request.createdAt), QString::fromLatin1(c.shown)) << c.createdAt;
    }
    // A null value means TZ was not set at all. It is then removed, because setting it to an empty
    // string is a different setting. Without this step the later tests in the process would run in
    // the Kolkata zone.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// Statuses are compared without regard to case but are not trimmed: "PENDING" is orange and can be
// cancelled, while "pending " with a trailing space falls to grey like an unknown status, and
// cannot.
TEST(ContactDolmetTexts, EachStatusHasItsColourAndOnlyAPendingRequestCanBeCancelled)
{
    const struct {
        const char* status;
        Colour colour;
        bool cancellable;
    } cases[] {
        {"pending", Colour::orange, true},
        {"Pending", Colour::orange, true},
        {"PENDING", Colour::orange, true},
        {"in_progress", Colour::blue, false},
        {"rejected", Colour::red, false},
        {"cancelled", Colour::red, false},
        {"resolved", Colour::green, false},
        {"on_hold", Colour::grey, false},
        {"pending ", Colour::grey, false},
        {"", Colour::grey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ContactDolmetDetailsController::getButtonTextColor(QString::fromLatin1(c.status)), c.colour);
        EXPECT_EQ(ContactDolmetDetailsController::canBeCancelled(QString::fromLatin1(c.status)), c.cancellable);
    }
}

// The reason has to match exactly, including its case. "Sublesson related issue" rules out a
// search for part of the text, and the lower-case spelling rules out a comparison that ignores
// case.
TEST(ContactDolmetTexts, OnlyALessonRequestNamesItsLesson)
{
    EXPECT_TRUE(ContactDolmetDetailsController::concernsALesson(QStringLiteral("Lesson related issue")));
    for (const char* reason : {"App  related issue", "Sublesson related issue", "lesson related issue", ""})
        EXPECT_FALSE(ContactDolmetDetailsController::concernsALesson(QString::fromLatin1(reason))) << reason;
}

TEST_F(ContactDolmetControllersTest, ANewRequestOrAClosedDetailsScreenReloadsFromPageOneOnlyWithAResult)
{
    // Fifteen requests make two pages, so the list holds 15 rows before each case. A reload from
    // page 1 leaves 10, which tells replacing the rows apart from appending to them.
    int count = 15;
    serveRequests(count);
    openList();
    ContactDolmetStatusListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller));
    controller.list().loadNextPage();
    ASSERT_TRUE(settled(controller));
    ASSERT_EQ(controller.list().state().items->size(), 15);

    const struct {
        const char* name;
        std::function<void()> open;
        QString route;
        QVariant result;
        bool reloads;
    } cases[] {
        {"the form, sent", [&] { controller.navigateToContactDolmetScreen(); }, RouteNames::contactDolmet, QVariant(true), true},
        {"the form, left", [&] { controller.navigateToContactDolmetScreen(); }, RouteNames::contactDolmet, QVariant(), false},
        {"details, cancelled", [&] { controller.onTicketTapped(1); }, RouteNames::contactDolmetDetails, QVariant(true), true},
        {"details, left", [&] { controller.onTicketTapped(1); }, RouteNames::contactDolmetDetails, QVariant(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests add up over the cases, so each case compares with the count taken just before
        // it opens its screen.
        const qsizetype asked = harness.server.requestsTo(complaints).size();
        c.open();
        ASSERT_EQ(harness.fake.navigator.routeStack().last(), c.route);
        harness.fake.navigator.pop(c.result);
        // Runs whatever closing the screen has queued. Otherwise the wait below could succeed on
        // the old state before a reload had begun.
        QCoreApplication::processEvents();
        ASSERT_TRUE(settled(controller));
        if (c.reloads) {
            ASSERT_EQ(harness.server.requestsTo(complaints).size(), asked + 1);
            EXPECT_EQ(pagesAsked().last(), QStringLiteral("1"));
            EXPECT_EQ(controller.list().state().items->size(), 10) << "page 1 replaced the list";
            // Back to two pages for the next case.
            controller.list().loadNextPage();
            ASSERT_TRUE(settled(controller));
        } else {
            EXPECT_EQ(harness.server.requestsTo(complaints).size(), asked);
        }
    }
}

TEST_F(ContactDolmetControllersTest, ARowOpensTheDetailsOfItsRequestOnlyWhileTheListIsOnTop)
{
    int count = 3;
    serveRequests(count);
    openList();
    ContactDolmetStatusListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller));

    // Rows count from 0 and pageOf gives ids from 100, so row 2 is request 102.
    controller.onTicketTapped(2);
    ASSERT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmetDetails);
    EXPECT_EQ(harness.fake.navigator.topArguments().value(RouteArguments::complaintId).toString(), QStringLiteral("102"))
        << "the request's id, not the row";
    // Another screen is above the list now.
    controller.onTicketTapped(0);
    controller.navigateToContactDolmetScreen();
    // Still the list and one details screen: neither of the two calls above pushed anything.
    EXPECT_EQ(harness.fake.navigator.routeStack().size(), 2);
    harness.fake.navigator.pop(QVariant());

    // A dialog above the list.
    harness.fake.navigator.showDialog(QStringLiteral("some dialog"), [] { return std::make_unique<QWidget>(); }, nullptr, {});
    // The list is again the last route here, so the open dialog alone is what has to stop the tap.
    controller.onTicketTapped(0);
    EXPECT_EQ(harness.fake.navigator.routeStack().size(), 1);
    harness.fake.navigator.closeDialog(QVariant());

    // A row that is not there.
    controller.onTicketTapped(3);
    EXPECT_EQ(harness.fake.navigator.routeStack().size(), 1);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("An unknown error occurred ")));
    // A valid row still opens after the refusals and the bad index, so none of them leaves the
    // controller blocked.
    controller.onTicketTapped(0);
    EXPECT_EQ(harness.fake.navigator.topArguments().value(RouteArguments::complaintId).toString(), QStringLiteral("100"));
}

TEST_F(ContactDolmetControllersTest, TheDetailsAreFetchedOnceByTheRequestsNumber)
{
    QJsonObject request = complaint(42, QStringLiteral("resolved"), QStringLiteral("Lesson related issue"));
    request.insert(QStringLiteral("resolve_comment"), QStringLiteral("Fixed in the next course"));
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/42"), detailsOf(request));
    ContactDolmetDetailsController controller(42, harness.useCases);
    // Both flags are already set when the constructor returns. The answer cannot have been handled
    // yet, because no events have been processed since.
    EXPECT_TRUE(controller.state().isInitialised);
    EXPECT_TRUE(controller.state().isLoading);
    controller.getDetailsToServer(); // refused while the first runs
    EXPECT_TRUE(log.contains(QStringLiteral("Already busy in submitting data on server")));
    ASSERT_TRUE(settled(controller));
    ASSERT_TRUE(controller.state().isSuccess);
    EXPECT_EQ(controller.state().complaintDetails->uniqueId, QStringLiteral("R42"));
    EXPECT_EQ(controller.reasonType(), QStringLiteral("Lesson related issue"));
    EXPECT_EQ(controller.reasonDescription(), QStringLiteral("It stops at lesson 42"));
    EXPECT_EQ(controller.lessonName(), QStringLiteral("Home row"));
    EXPECT_EQ(controller.resolveDescription(), QStringLiteral("Fixed in the next course"));
    // Counts the requests to all paths, so a repeated fetch would show here whichever path it
    // used.
    EXPECT_EQ(harness.server.requests().size(), 1);
}

TEST_F(ContactDolmetControllersTest, DetailsThatCannotBeFetchedAreAFailure)
{
    // Only the first answer carries an error code. The other two arrive as ordinary answers and
    // fail because the request is absent or its id is text instead of a number, so success depends
    // on a readable request and not on the HTTP status alone.
    const struct {
        const char* name;
        Answer answer;
    } cases[] {
        {"refused", Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("not yours")}}, 404)},
        {"no request in it", Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}})},
        {"an unreadable request", detailsOf(QJsonObject {{QStringLiteral("id"), QStringLiteral("seven")}})},
    };
    // Each case gets its own controller because the fetch belongs to construction. The handler
    // refers to the table entry, which outlives the controller.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness.server.respond(QStringLiteral("GET"), complaints + QStringLiteral("/7"), [&c](const Request&) { return c.answer; });
        ContactDolmetDetailsController controller(7, harness.useCases);
        ASSERT_TRUE(settled(controller));
        EXPECT_FALSE(controller.state().isSuccess);
        EXPECT_FALSE(controller.state().complaintDetails.has_value());
    }
}

TEST_F(ContactDolmetControllersTest, TheLessonNameIsSpokenOnceTheFetchHasEnded)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/5"), detailsOf(complaint(5)));
    ContactDolmetDetailsController controller(5, harness.useCases);
    controller.speakLessonName();
    EXPECT_TRUE(harness.fake.transcript.lines().filter(QStringLiteral("say ")).isEmpty()) << "no speech before the answer";
    ASSERT_TRUE(settled(controller));
    // Drops whatever has been said so far, so the single line counted below can only come from the
    // second call.
    harness.fake.transcript.clear();
    controller.speakLessonName();
    const QStringList said = harness.fake.transcript.lines().filter(QStringLiteral("say "));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\"Home row\""))) << said.first().toStdString();
    // After a screen reader's echo of the Tab that reached the field, not over it.
    EXPECT_EQ(harness.fake.speech.utterances.last(), QStringLiteral("Home row (in turn)"));
}

TEST_F(ContactDolmetControllersTest, ACancellationIsAcknowledgedAndOkClosesTheScreenWithAResult)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/9"), detailsOf(complaint(9)));
    harness.server.respond(QStringLiteral("PATCH"), complaints + QStringLiteral("/9/cancel"), [](const Request&) { return cancelled(); });
    openList();
    // Empty means the screen has not been closed. A plain QVariant could not tell that from a
    // screen closed without a result.
    std::optional<QVariant> closedWith;
    // The route goes on the stack before the controller exists, so that OK has a details screen to
    // close and the callback can record the result it closes with.
    harness.fake.navigator.push(Routes::contactDolmetDetails(9), &harness.context, [&](const QVariant& r) { closedWith = r; });
    ContactDolmetDetailsController controller(9, harness.useCases);
    ASSERT_TRUE(settled(controller));

    // Closed by a click outside: only the dialog goes.
    controller.onDeleteRequestPressed();
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(harness.fake.dialogs.openDialogs(), QStringList {Dialogs::acknowledgementDialogName});
    EXPECT_EQ(harness.fake.dialogs.topText(), QStringLiteral("Request Cancelled Successfully"));
    // Answering without a button stands for dismissing the dialog. The cancellation has been
    // accepted by the server, but the screen stays open and gives no result.
    harness.fake.dialogs.answer();
    EXPECT_FALSE(harness.fake.dialogs.hasDialog());
    EXPECT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmetDetails);
    EXPECT_FALSE(closedWith.has_value());
    // The details keep the status they were fetched with, so the request can be cancelled again
    // below, which sends a second PATCH.
    EXPECT_EQ(controller.state().complaintDetails->status, QStringLiteral("pending")) << "not fetched again";

    controller.onDeleteRequestPressed();
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    harness.fake.dialogs.answer(QStringLiteral("OK"));
    EXPECT_EQ(harness.fake.navigator.routeStack(), QStringList {RouteNames::contactDolmetStatusList});
    ASSERT_TRUE(closedWith.has_value());
    // This is the result that makes the list reload from page 1 when the details screen closes.
    EXPECT_EQ(*closedWith, QVariant(true));
    EXPECT_EQ(harness.server.requestsTo(complaints + QStringLiteral("/9/cancel")).size(), 2);
    EXPECT_EQ(harness.server.requestsTo(complaints + QStringLiteral("/9")).size(), 1);
}

TEST_F(ContactDolmetControllersTest, AFailedCancellationShowsNothingAndCanBeTriedAgain)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/9"), detailsOf(complaint(9)));
    int tries = 0;
    // The first PATCH gets a 500 and later ones succeed, so the same controller goes through both
    // outcomes.
    harness.server.respond(QStringLiteral("PATCH"), complaints + QStringLiteral("/9/cancel"), [&tries](const Request&) {
        return ++tries == 1 ? Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("busy")}}, 500) : cancelled();
    });
    ContactDolmetDetailsController controller(9, harness.useCases);
    ASSERT_TRUE(settled(controller));
    controller.onDeleteRequestPressed();
    EXPECT_TRUE(controller.cancelState().isLoading);
    ASSERT_TRUE(waitUntil([&] { return !controller.cancelState().isLoading; }));
    // Gives a dialog that was queued by mistake the chance to open before the check that there is
    // none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.fake.dialogs.hasDialog());
    controller.onDeleteRequestPressed();
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(tries, 2);
}

TEST_F(ContactDolmetControllersTest, OneCancellationAtATime)
{
    harness.server.answer(QStringLiteral("GET"), complaints + QStringLiteral("/9"), detailsOf(complaint(9)));
    harness.server.respond(QStringLiteral("PATCH"), complaints + QStringLiteral("/9/cancel"), [](const Request&) {
        // The answer is held back until releaseHeld, so the first cancellation is certain to be
        // still running when the second is asked for.
        Answer answer = cancelled();
        answer.hold = true;
        return answer;
    });
    ContactDolmetDetailsController controller(9, harness.useCases);
    ASSERT_TRUE(settled(controller));
    // Empty until the callback runs. This separates a refusal reported with false from a callback
    // that was not called.
    std::optional<bool> second;
    controller.onDeleteRequestPressed();
    controller.cancelComplaint([&second](bool cancelled) { second = cancelled; });
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(*second) << "refused at once";
    EXPECT_TRUE(log.contains(QStringLiteral("Already busy in submitting data on server")));
    // The two requests are the details GET and the one PATCH. The PATCH has to have reached the
    // server before releaseHeld, or there would be no held answer to release.
    ASSERT_TRUE(harness.server.waitForRequests(2));
    harness.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return harness.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(harness.server.requestsTo(complaints + QStringLiteral("/9/cancel")).size(), 1);
    EXPECT_EQ(harness.fake.dialogs.openDialogs().size(), 1);
}

} // namespace
