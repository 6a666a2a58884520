/*
 * Drives the notification list, the lesson progress list and the attempt details controllers
 * against a loopback HTTP server, with fake dialogs, navigation, speech and a scheduler moved by
 * hand. The two lists share their paging: one page at a time, ten items each, with reloads
 * starting from page 1. A controller fetches as soon as it is constructed, so the answers are
 * registered first and the tests wait for loading to end before they act. Checks compare the
 * controller's state with the requests the server recorded, including the order in which pages
 * were asked for.
 */
#include "home/presentation/logic/server_lists/notification_list_controller.h"
#include "home/presentation/logic/server_lists/user_lesson_progress_details_controller.h"
#include "home/presentation/logic/server_lists/user_lesson_progress_status_list_controller.h"

#include "core/util/route_names.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using Request = LoopbackServer::Request;
using Answer = LoopbackServer::Answer;

// A list of `count` items the way the server pages it: page_no of ten, under "data".
Answer pageOf(const Request& request, const QString& key, int count, const std::function<QJsonObject(int)>& item)
{
    // Pages count from 1, and so do the numbers handed to item. With 25 items, page 3 starts at i
    // = 20 and yields items 21 to 25, then stops at the count. A page past the end would have an
    // empty array but the same total_count.
    const int page = request.query.queryItemValue(QStringLiteral("page_no")).toInt();
    QJsonArray items;
    for (int i = (page - 1) * 10; i < count && items.size() < 10; ++i)
        items.append(item(i + 1));
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{key, items}, {QStringLiteral("total_count"), count}}}});
}

// A resourceId of 0 is sent as JSON null, which makes a plain notification. Another value ties it
// to a request, whose details open when it is tapped.
QJsonObject notification(int id, qint64 resourceId = 0)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("title"), QStringLiteral("Title %1").arg(id)},
        {QStringLiteral("description"), QStringLiteral("Text %1").arg(id)},
        {QStringLiteral("resource_id"), resourceId ? QJsonValue(resourceId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("created_at"), QStringLiteral("2024-03-05T23:30:00Z")}};
}

// The lesson id and lesson number are separate arguments so that a test can make them differ and
// see which of the two is used.
QJsonObject progressRecord(int lessonId, int lessonNumber, const QString& status = QStringLiteral("completed"))
{
    return QJsonObject {{QStringLiteral("lesson_id"), lessonId}, {QStringLiteral("lesson_number"), lessonNumber},
        {QStringLiteral("lesson_name"), QStringLiteral("Lesson %1").arg(lessonNumber)}, {QStringLiteral("status"), status},
        {QStringLiteral("attempt_count"), 2}, {QStringLiteral("last_update_at_server"), QStringLiteral("2024-03-05T14:07:00Z")}};
}

class ServerListsTest : public ::testing::Test {
protected:
    ServerHarness harness;
    const QString notifications = QStringLiteral("/api/v2/notifications");

    // Both values are copied into the handler, so literals can be passed and the handler does not
    // depend on the caller's variables.
    void serveNotifications(int count, qint64 resourceId = 0)
    {
        harness.server.respond(QStringLiteral("GET"), notifications, [count, resourceId](const Request& r) {
            return pageOf(r, QStringLiteral("notifications"), count, [resourceId](int id) { return notification(id, resourceId); });
        });
    }
    QStringList pagesAsked(const QString& path) const
    {
        QStringList pages;
        for (const Request& r : harness.server.requestsTo(path))
            pages << r.query.queryItemValue(QStringLiteral("page_no"));
        return pages;
    }
    // Checks isLoading only, so the fetch has to have begun before the call. That holds after
    // constructing a controller and after a loadNextPage that was accepted.
    template <typename Item>
    bool settled(const PagedList<Item>& list)
    {
        return waitUntil([&] { return !list.state().isLoading; });
    }
    // Reading also clears the transcript, so each call returns only what has been said since the
    // one before. Calling it and ignoring the result discards earlier speech.
    QStringList said()
    {
        QStringList lines = harness.fake.transcript.lines().filter(QStringLiteral("say "));
        harness.fake.transcript.clear();
        return lines;
    }
};

// The count is rounded up to whole pages: 20 items fill 2, while 11 need a second page for one
// item. Zero and negative counts give no pages, so there is nothing further to load.
TEST(PagedListTest, TenItemsAPage)
{
    const std::pair<qint64, int> cases[] {{25, 3}, {20, 2}, {11, 2}, {10, 1}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& [count, pages] : cases)
        EXPECT_EQ(PagedListNotifier::pageCountFor(count), pages) << count;
}

TEST_F(ServerListsTest, PagesArriveInTurnAndNoPageIsSkippedWhileOneIsFetched)
{
    // Twenty-five items come as pages of 10, 10 and 5, so the last page is a partly filled one.
    serveNotifications(25);
    NotificationListController controller(harness.useCases);
    auto& list = controller.list();
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(list.state().items->size(), 10);
    EXPECT_TRUE(list.hasMorePages());

    // The end of the list is reached twice while page 2 is on its way: one fetch, page 2.
    list.loadNextPage();
    EXPECT_TRUE(list.state().isLoading);
    EXPECT_EQ(list.state().items->size(), 10) << "the rows stay while the next page comes";
    // This call is dropped, not remembered: after the wait the list holds 20 rows and not 25. Page
    // 3 comes only from the next explicit call.
    list.loadNextPage();
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(list.state().items->size(), 20);
    list.loadNextPage();
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(list.state().items->size(), 25);
    EXPECT_EQ(list.state().items->last().id, 25);
    EXPECT_FALSE(list.hasMorePages());
    // All three pages are in, so no fetch starts. Loading is still false straight after the call,
    // and no page 4 appears in the recorded requests.
    list.loadNextPage();
    EXPECT_FALSE(list.state().isLoading);
    EXPECT_EQ(pagesAsked(notifications), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(ServerListsTest, EmptyFailedAndUnreadableAnswers)
{
    // In each case items is left without a value, so isSuccess is what separates an empty list
    // from a failure. A total_count of 3 with an empty array still counts as empty, and an answer
    // without "data" is a failure although its HTTP status is fine.
    struct Case {
        const char* name;
        Answer answer;
        bool isSuccess;
    };
    const Case cases[] {
        {"no items", Answer::json(QJsonObject {{QStringLiteral("data"),
                         QJsonObject {{QStringLiteral("notifications"), QJsonArray()}, {QStringLiteral("total_count"), 0}}}}),
            true},
        {"a count but no items", Answer::json(QJsonObject {{QStringLiteral("data"),
                                     QJsonObject {{QStringLiteral("notifications"), QJsonArray()}, {QStringLiteral("total_count"), 3}}}}),
            true},
        {"a server error", Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("boom")}}, 500), false},
        {"no data", Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("ok")}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same path again replaces the previous case's answer. It has to happen
        // before the controller is constructed, since that starts the fetch.
        harness.server.respond(QStringLiteral("GET"), notifications, [&c](const Request&) { return c.answer; });
        NotificationListController controller(harness.useCases);
        ASSERT_TRUE(settled(controller.list()));
        EXPECT_EQ(controller.list().state().isSuccess, c.isSuccess);
        EXPECT_FALSE(controller.list().state().items.has_value());
    }
}

TEST_F(ServerListsTest, AFailedLaterPageDropsTheRowsAndAReloadStartsAgainFromPageOne)
{
    // Counts requests, not pages. The first is page 1, the second is page 2 and gets a 503, and
    // the third is the reload, which succeeds again.
    int served = 0;
    harness.server.respond(QStringLiteral("GET"), notifications, [&served](const Request& r) {
        ++served;
        if (served == 2)
            return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("down")}}, 503);
        return pageOf(r, QStringLiteral("notifications"), 15, [](int id) { return notification(id); });
    });
    NotificationListController controller(harness.useCases);
    auto& list = controller.list();
    ASSERT_TRUE(settled(list));
    list.loadNextPage();
    ASSERT_TRUE(settled(list));
    EXPECT_FALSE(list.state().isSuccess);
    // The ten rows of page 1 are gone as well: a failed later page does not leave the earlier rows
    // in the state.
    EXPECT_FALSE(list.state().items.has_value());

    // After the failure the reload asks for page 1 and does not retry page 2, as the recorded
    // order 1, 2, 1 shows.
    list.refreshDataAfterPop();
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(list.state().items->size(), 10);
    EXPECT_EQ(pagesAsked(notifications), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(ServerListsTest, AReloadAskedForDuringAFetchRunsOnceItEnds)
{
    serveNotifications(15);
    NotificationListController controller(harness.useCases);
    auto& list = controller.list();
    ASSERT_TRUE(settled(list));
    list.loadNextPage();
    // Unlike a second loadNextPage, a reload asked for during a fetch is kept and runs after page
    // 2 has been answered.
    list.refreshDataAfterPop();
    // Both conditions are needed. Loading may be seen as finished between page 2 and the reload,
    // and the third request may have reached the server before its answer has been handled here.
    ASSERT_TRUE(waitUntil([&] { return harness.server.requestsTo(notifications).size() == 3 && !list.state().isLoading; }));
    EXPECT_EQ(pagesAsked(notifications), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(list.state().items->size(), 10) << "page 1 replaced the list";
    EXPECT_EQ(list.currentPage(), 1);
}

TEST_F(ServerListsTest, APlainNotificationIsMarkedReadOnlyByOkayAndTheListIsReloaded)
{
    // Row 1 of these three is notification 2, because rows count from 0 and ids from 1. That is
    // why only the mark-read path of id 2 is registered.
    serveNotifications(3);
    harness.server.respond(QStringLiteral("PATCH"), QStringLiteral("/api/v2/notifications/2/mark_read"),
        [](const Request&) { return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("read")}}); });
    // Puts the list on the navigator's stack first, since a tap only counts while the list is the
    // screen on top.
    harness.fake.navigator.push(Route(RouteNames::notificationList), nullptr, {});
    NotificationListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller.list()));

    // Closed another way: still unread.
    controller.onNotificationTapped(1);
    ASSERT_EQ(harness.fake.dialogs.openDialogs(), QStringList {Dialogs::notificationAlertName});
    EXPECT_EQ(harness.fake.dialogs.topText(), QStringLiteral("Text 2"));
    // A second activation while the dialog is up is ignored.
    controller.onNotificationTapped(0);
    EXPECT_EQ(harness.fake.dialogs.openDialogs().size(), 1);
    // Dismisses the dialog without a button. Events are then processed so that a mark-read request
    // sent by mistake would have a chance to show.
    harness.fake.dialogs.answer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.server.requestsTo(QStringLiteral("/api/v2/notifications/2/mark_read")).isEmpty());

    controller.onNotificationTapped(1);
    harness.fake.dialogs.answer(QStringLiteral("OKAY"));
    // The first request to the list path came from construction, so the second one is the reload
    // that follows OKAY.
    ASSERT_TRUE(waitUntil([&] { return harness.server.requestsTo(notifications).size() == 2; }));
    EXPECT_EQ(harness.server.requestsTo(QStringLiteral("/api/v2/notifications/2/mark_read")).size(), 1);
    EXPECT_EQ(pagesAsked(notifications).last(), QStringLiteral("1"));
}

TEST_F(ServerListsTest, ANotificationAboutARequestOpensItsDetailsAndIsMarkedRead)
{
    // The single notification carries resource id 77, and that value, not the notification's own
    // id 1, is what the details screen receives.
    serveNotifications(1, 77);
    harness.server.respond(QStringLiteral("PATCH"), QStringLiteral("/api/v2/notifications/1/mark_read"),
        [](const Request&) { return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("read")}}); });
    harness.fake.navigator.push(Route(RouteNames::notificationList), nullptr, {});
    NotificationListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller.list()));
    controller.onNotificationTapped(0);
    EXPECT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::contactDolmetDetails);
    EXPECT_EQ(harness.fake.navigator.topArguments().value(RouteArguments::complaintId).toString(), QStringLiteral("77"));
    // The list reloads although the details screen is already above it. Marking as read here needs
    // no dialog and no OKAY.
    ASSERT_TRUE(waitUntil([&] { return harness.server.requestsTo(notifications).size() == 2; }));
    EXPECT_FALSE(harness.fake.dialogs.hasDialog());
    // Not the top screen any more: a row activation now is ignored.
    controller.onNotificationTapped(0);
    EXPECT_EQ(harness.fake.navigator.routeStack().size(), 2);
}

// One mark-read at a time: another asked for while one is on its way is refused; once it has been
// answered, the next goes.
TEST_F(ServerListsTest, ANotificationIsMarkedReadOneAtATime)
{
    serveNotifications(3);
    // Id 2 gets an answer too, so a request for it that should have been refused would be served
    // and counted instead of failing some other way.
    for (const char* id : {"1", "2", "3"})
        harness.server.respond(QStringLiteral("PATCH"), QStringLiteral("/api/v2/notifications/%1/mark_read").arg(QLatin1String(id)),
            [](const Request&) { return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("read")}}); });
    LogCapture log;
    NotificationListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller.list()));
    // Counts the PATCH requests on all paths, so a marking sent for an unexpected id is noticed as
    // well.
    const auto markings = [&] {
        int count = 0;
        for (const Request& r : harness.server.requests())
            count += r.method == QLatin1String("PATCH") ? 1 : 0;
        return count;
    };

    controller.markNotificationAsRead(QStringLiteral("1"));
    // The flag is set before the call returns, which is what lets the second call, made with no
    // events in between, be refused.
    EXPECT_TRUE(controller.isMarkingRead());
    controller.markNotificationAsRead(QStringLiteral("2"));
    EXPECT_TRUE(log.contains(QStringLiteral("mark as read already busy")));
    ASSERT_TRUE(waitUntil([&] { return !controller.isMarkingRead(); }));
    EXPECT_EQ(markings(), 1);
    EXPECT_EQ(harness.server.requestsTo(QStringLiteral("/api/v2/notifications/1/mark_read")).size(), 1);

    controller.markNotificationAsRead(QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return !controller.isMarkingRead(); }));
    // Two in total, for ids 1 and 3. The refused marking of id 2 was dropped and did not go out
    // once the first had ended.
    EXPECT_EQ(markings(), 2);
    EXPECT_EQ(harness.server.requestsTo(QStringLiteral("/api/v2/notifications/3/mark_read")).size(), 1);
}

// The text is day, month, year without leading zeros. At 23:30 UTC a conversion to a zone an hour
// or more ahead would show the 6th, so the date has to be taken as the server wrote it.
TEST_F(ServerListsTest, TheCreatedDayIsTheOneTheServerWrote)
{
    EXPECT_EQ(NotificationListController::createdOnText(QDateTime::fromString(QStringLiteral("2024-03-05T23:30:00Z"), Qt::ISODate)),
        QStringLiteral("Created on : 5/3/2024"));
}

TEST_F(ServerListsTest, TheProgressSearchMatchesTheLessonIdAndEveryAnswerShowsAllRowsAgain)
{
    harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"), [](const Request& r) {
        // Lesson ids 11…, numbers 1…: lesson number 12 is not lesson id 12.
        return pageOf(r, QStringLiteral("user_progress_trackings"), 15, [](int i) { return progressRecord(10 + i, i); });
    });
    UserLessonProgressStatusListController controller(harness.useCases);
    int cleared = 0;
    QObject::connect(&controller, &UserLessonProgressStatusListController::searchTextCleared, [&cleared] { ++cleared; });
    ASSERT_TRUE(settled(controller.list()));
    ASSERT_EQ(controller.shownProgressList().size(), 10);
    // Discards any signals from the first load, so the count checked later belongs to the next
    // page alone.
    cleared = 0;

    // Page 1 holds lesson ids 11 to 20 with numbers 1 to 10. "12" finds the record with id 12,
    // whose number is 2, whereas a search by number would find nothing here.
    controller.filterList(QStringLiteral("12"));
    ASSERT_EQ(controller.shownProgressList().size(), 1);
    EXPECT_EQ(controller.shownProgressList().first().lessonNumber, 2);
    controller.filterList(QStringLiteral("99"));
    EXPECT_TRUE(controller.shownProgressList().isEmpty());

    // The filter "99" is still hiding all rows at this point. The answer for page 2 drops it, so
    // all 15 rows are shown, and the signal goes out once so that the search field can be emptied
    // to match.
    controller.list().loadNextPage();
    ASSERT_TRUE(settled(controller.list()));
    EXPECT_EQ(controller.shownProgressList().size(), 15);
    EXPECT_EQ(cleared, 1);
    // An empty search text means no filter, not a search that matches nothing.
    controller.filterList(QString());
    EXPECT_EQ(controller.shownProgressList().size(), 15);
}

TEST_F(ServerListsTest, AProgressCellSpeaksAHundredMillisecondsAfterItsFocusAndOnlyTheLatestCellSpeaks)
{
    harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"), [](const Request& r) {
        return pageOf(r, QStringLiteral("user_progress_trackings"), 1, [](int i) { return progressRecord(i, i); });
    });
    UserLessonProgressStatusListController controller(harness.useCases);
    ASSERT_TRUE(settled(controller.list()));
    said();
    controller.speakCell(QStringLiteral("Lesson Name One"));
    // 99 ms and then 1 more fix the delay at exactly 100 ms: a shorter delay fails the first check
    // and a longer one the second.
    harness.fake.scheduler.advance(99);
    EXPECT_TRUE(said().isEmpty());
    harness.fake.scheduler.advance(1);
    EXPECT_EQ(said().size(), 1);

    controller.speakCell(QStringLiteral("Attempts 2"));
    harness.fake.scheduler.advance(50);
    // Replaces the cell still waiting and starts a new delay. The clock then stands 150 ms after
    // the first call, past the time at which "Attempts 2" would have spoken, so one line shows
    // that it was dropped.
    controller.speakCell(QStringLiteral("Lesson Number 1"));
    harness.fake.scheduler.advance(100);
    const QStringList heard = said();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().contains(QStringLiteral("Lesson Number 1")));

    // The scheduler is not advanced after this call, so the speech cannot have gone through the
    // delay that cells use.
    controller.speakShowOption();
    EXPECT_TRUE(said().join(QString()).contains(QStringLiteral("Show Attempt details option"))) << "at once";
}

// The cases cover the edges of the twelve-hour clock: 21:07 becomes 9:07 PM, 0:05 becomes 12:05 AM
// and noon is 12:00 PM. The hour has no leading zero, but the minutes keep theirs.
TEST_F(ServerListsTest, TheLastUpdateReadsDayFirstInTwelveHours)
{
    const QDate day(2024, 3, 5);
    EXPECT_EQ(UserLessonProgressStatusListController::lastUpdatedText(QDateTime(day, QTime(21, 7))), QStringLiteral("5/3/2024 9:07 PM"));
    EXPECT_EQ(UserLessonProgressStatusListController::lastUpdatedText(QDateTime(day, QTime(0, 5))), QStringLiteral("5/3/2024 12:05 AM"));
    EXPECT_EQ(UserLessonProgressStatusListController::lastUpdatedText(QDateTime(day, QTime(12, 0))), QStringLiteral("5/3/2024 12:00 PM"));
}

TEST_F(ServerListsTest, AttemptDetailsAreFetchedOnceWithTheirStatuses)
{
    // Two attempts at the same lesson, id 12, one in progress and one completed. The details path
    // ends in the lesson id.
    harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings/12"), [](const Request&) {
        return Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("user_progress_trackings"),
                             QJsonArray {progressRecord(12, 2, QStringLiteral("in_progress")), progressRecord(12, 2)}},
                {QStringLiteral("total_count"), 2}}}});
    });
    UserLessonProgressDetailsController controller(QStringLiteral("12"), harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return !controller.state().isLoading; }));
    ASSERT_TRUE(controller.state().items.has_value());
    EXPECT_EQ(controller.state().items->size(), 2);
    EXPECT_EQ(harness.server.requestsTo(QStringLiteral("/api/v2/user_progress_trackings/12")).size(), 1);

    using Colour = UserLessonProgressDetailsController::StatusColour;
    // Text and colour are chosen by different comparisons. The text is "In Progress" only for the
    // exact lower-case status and "Completed" otherwise, while the colour ignores case for this
    // status and turns grey for an unknown one. So "IN_PROGRESS" gives "Completed" in blue.
    const std::tuple<const char*, const char*, Colour> statuses[] {
        {"in_progress", "In Progress", Colour::blue},
        {"IN_PROGRESS", "Completed", Colour::blue},
        {"completed", "Completed", Colour::green},
        {"paused", "Completed", Colour::grey},
    };
    for (const auto& [status, text, colour] : statuses) {
        EXPECT_EQ(UserLessonProgressDetailsController::statusText(QString::fromLatin1(status)), QString::fromLatin1(text)) << status;
        EXPECT_EQ(UserLessonProgressDetailsController::getButtonTextColor(QString::fromLatin1(status)), colour) << status;
    }
}

TEST_F(ServerListsTest, AttemptDetailsWithoutRecordsOrWithAFailureShowNoItems)
{
    // The bool is the expected isSuccess. An empty array is a success even when total_count says
    // 3, and a 404 is a failure. Both leave items without a value.
    const std::pair<Answer, bool> cases[] {
        {Answer::json(QJsonObject {{QStringLiteral("data"),
             QJsonObject {{QStringLiteral("user_progress_trackings"), QJsonArray()}, {QStringLiteral("total_count"), 3}}}}),
            true},
        {Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("no")}}, 404), false},
    };
    for (const auto& c : cases) {
        // Plain references are used because the handler captures answer, and C++17 does not let a
        // lambda capture a structured binding.
        const Answer& answer = c.first;
        const bool success = c.second;
        harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings/5"),
            [&answer](const Request&) { return answer; });
        UserLessonProgressDetailsController controller(QStringLiteral("5"), harness.useCases);
        ASSERT_TRUE(waitUntil([&] { return !controller.state().isLoading; }));
        EXPECT_EQ(controller.state().isSuccess, success);
        EXPECT_FALSE(controller.state().items.has_value());
    }
}

} // namespace
