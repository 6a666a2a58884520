/*
 * Drives the notification, contact request, lesson progress and attempt screens against a loopback
 * server and checks what they show, speak and tell a screen reader. Each test registers canned
 * answers first, then builds a screen, because a screen starts fetching when it is constructed,
 * and waits with waitUntil until the rows or the message have arrived. Network answers need that
 * real waiting, while speech runs on the harness's fake scheduler and comes out only when a test
 * advances it. Spoken and stopped speech is read back from one shared transcript, which tests
 * clear just before the step they look at.
 */
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"
#include "home/presentation/view/server_lists/notification_list_screen.h"
#include "home/presentation/view/server_lists/user_lesson_progress_details_screen.h"
#include "home/presentation/view/server_lists/user_lesson_progress_status_list_screen.h"

#include "core/util/common_function_util.h"
#include "core/util/route_names.h"
#include "home/presentation/view/common/accessibility.h"
#include "support/server_harness.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Request = LoopbackServer::Request;
using Answer = LoopbackServer::Answer;

// The total is passed apart from the items, so a test can serve one page of a longer list: ten
// items with a total of 12 leave a second page to fetch.
Answer listOf(const QString& key, QJsonArray items, int totalCount)
{
    // The list sits under its own key inside "data", with "total_count" beside it; a wrong key
    // would not fail here but in the screen that reads the answer.
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{key, items}, {QStringLiteral("total_count"), totalCount}}}});
}

// Only the four arguments vary; the name "Home row" and the 3 attempts are fixed, and tests match
// on that name. The id and the number are separate on purpose: the number fills the first column,
// the id travels to the details screen.
QJsonObject record(int lessonId, int number, const QString& status, const QString& updated)
{
    return QJsonObject {{QStringLiteral("lesson_id"), lessonId}, {QStringLiteral("lesson_number"), number},
        {QStringLiteral("lesson_name"), QStringLiteral("Home row")}, {QStringLiteral("status"), status},
        {QStringLiteral("attempt_count"), 3}, {QStringLiteral("last_update_at_server"), updated}};
}

// Delivers the key straight to the widget, so it works on screens that were never shown and have
// no focus, where a real key press would not arrive.
void pressOn(QWidget* target, Qt::Key key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // sendEvent handles the event before it returns and does not take it over, so an event on
        // the stack is fine and the effect can be checked on the next line.
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// GoogleTest builds a new fixture for each test, so answers and transcript do not carry over. The
// harness is a member and therefore outlives the screens, which are locals of the test bodies and
// use its use cases.
class ServerListScreensTest : public ::testing::Test {
protected:
    ServerHarness harness;
};

TEST_F(ServerListScreensTest, EachScreenSaysWhatWentWrongOrThatItsListIsEmpty)
{
    struct Case {
        const char* name;
        Answer answer;
        QString shown;
    };
    // The handler below refers to an element of this array, so the array has to live as long as
    // requests may come in; it stays until the test ends.
    const Case cases[] {
        {"empty", listOf(QStringLiteral("notifications"), {}, 0), NotificationListScreen::emptyText},
        {"failed", Answer::json(QJsonObject {}, 500), ServerListPage::failureText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), [&c](const Request&) { return c.answer; });
        NotificationListScreen screen(harness.useCases);
        // Has to be checked before waitUntil, which gives the answer time to arrive and replace
        // the progress with a message.
        EXPECT_TRUE(screen.isShowingProgress()) << "the first fetch shows the progress";
        ASSERT_TRUE(waitUntil([&] { return !screen.shownMessage().isEmpty(); }));
        EXPECT_EQ(screen.shownMessage(), c.shown);
    }
}

// What a screen reader is told on arrival: the screen is no place of its own (a form would be named
// with its role, and left aloud); the line that has the focus while the list is fetched says the
// title and "Loading"; then the line that says the list is empty, with the title, or the rows,
// named by the title, with the first row current.
TEST_F(ServerListScreensTest, AScreenReaderHearsTheTitleWithLoadingAndThenTheEmptyLineOrTheNamedRows)
{
    // Puts role, name and description into one string, so a single comparison covers the three and
    // a failure prints them together. A null widget gives an empty string, which never equals an
    // expected one, since those contain the two bars.
    const auto roleNameAndDescription = [](QWidget* widget) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(widget);
        return told ? QStringLiteral("%1|%2|%3").arg(int(told->role())).arg(told->text(QAccessible::Name), told->text(QAccessible::Description))
                    : QString();
    };
    // Builds the expected string in the same format; a description left out stands for an empty
    // one, so an unexpected description fails the comparison.
    const auto said = [](QAccessible::Role role, const QString& name, const QString& description = {}) {
        return QStringLiteral("%1|%2|%3").arg(int(role)).arg(name, description);
    };
    {
        SCOPED_TRACE("an empty progress list");
        harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"),
            [](const Request&) { return listOf(QStringLiteral("user_progress_trackings"), {}, 0); });
        UserLessonProgressStatusListScreen screen(harness.useCases);
        screen.resize(800, 600);
        screen.show();
        // Focus is only reported within the active window, so the window is activated before the
        // focus is set.
        QApplication::setActiveWindow(&screen);
        // The focus is given to the screen, yet the focused widget must carry the title while the
        // screen itself has no name. The screen therefore has to pass the focus on to its loading
        // line.
        screen.setFocus();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&screen)->role(), QAccessible::Client) << "a plain container";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&screen)->text(QAccessible::Name), QString());
        EXPECT_EQ(roleNameAndDescription(QApplication::focusWidget()),
            said(QAccessible::Client, QStringLiteral("Your Progress Screen"), ServerListPage::loadingText));
        ASSERT_TRUE(waitUntil([&] { return !screen.shownMessage().isEmpty(); }));
        // Asked for again rather than kept from before the wait, because the widget that has the
        // focus may change when the list arrives.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(roleNameAndDescription(focused),
            said(QAccessible::Client, QStringLiteral("Your Progress Screen"), UserLessonProgressStatusListScreen::emptyText));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(focused)->textInterface(), nullptr)
            << "a read-only text field would be read by its name and then by its text";
        auto* heading = screen.findChild<QWidget*>(QStringLiteral("title"));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(roleNameAndDescription(heading), said(QAccessible::StaticText, QStringLiteral("Your Progress Screen")));
    }
    {
        SCOPED_TRACE("three notifications");
        QJsonArray items;
        for (int i = 1; i <= 3; ++i)
            items.append(QJsonObject {{QStringLiteral("id"), i}, {QStringLiteral("title"), QStringLiteral("N%1").arg(i)},
                {QStringLiteral("description"), QStringLiteral("D")}, {QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00Z")}});
        // The items are captured by copy, so the handler does not depend on a local of this block.
        harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"),
            [items](const Request&) { return listOf(QStringLiteral("notifications"), items, 3); });
        NotificationListScreen screen(harness.useCases);
        screen.resize(800, 600);
        screen.show();
        QApplication::setActiveWindow(&screen);
        screen.setFocus();
        // The test never focuses the rows itself: the screen has to move the focus from the
        // loading line to the list once rows are there.
        ASSERT_TRUE(waitUntil([&] { return screen.rows().hasFocus(); }));
        EXPECT_EQ(roleNameAndDescription(&screen.rows()), said(QAccessible::List, QStringLiteral("Notifications list screen")));
        EXPECT_EQ(screen.rows().currentRow(), 0) << "the row the focused list tells a screen reader";
    }
}

TEST_F(ServerListScreensTest, NotificationRowsShowTheirDayAndEnterOpensTheOne)
{
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"),
        listOf(QStringLiteral("notifications"),
            {QJsonObject {{QStringLiteral("id"), 4}, {QStringLiteral("title"), QStringLiteral("Hello")},
                {QStringLiteral("description"), QStringLiteral("Welcome aboard")},
                {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")}}},
            1));
    harness.fake.navigator.push(Route(RouteNames::notificationList), nullptr, {});
    NotificationListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 1; }));
    // The date 2024-03-05 is written day first and without leading zeros, as 5/3/2024.
    EXPECT_TRUE(screen.rows().item(0)->text().contains(QStringLiteral("Created on : 5/3/2024")));
    EXPECT_TRUE(screen.rows().item(0)->text().startsWith(QStringLiteral("Hello\nWelcome aboard")));
    EXPECT_EQ(screen.rows().item(0)->data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Hello, Welcome aboard, Created on : 5/3/2024"))
        << "one line: a screen reader reads a row's name no further than its first line break";
    // No row is chosen by the test, so Enter relies on the row the screen made current. The dialog
    // shows the description, not the title.
    pressOn(&screen.rows(), Qt::Key_Return);
    EXPECT_EQ(harness.fake.dialogs.topText(), QStringLiteral("Welcome aboard"));
}

// Covers a list too short to scroll: if only scrolling asked for the next page, the remaining rows
// could never be reached.
TEST_F(ServerListScreensTest, AShortNotificationListAsksForItsNextPageAtOnce)
{
    int served = 0;
    harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), [&served](const Request&) {
        ++served;
        QJsonArray items;
        // The first request gets ten items and later ones two, which together make the total of
        // 12. Ids start at served * 100, so page 1 has 100 to 109 and page 2 has 200 and 201,
        // without duplicates.
        for (int i = 0; i < (served == 1 ? 10 : 2); ++i)
            items.append(QJsonObject {{QStringLiteral("id"), served * 100 + i}, {QStringLiteral("title"), QStringLiteral("N")},
                {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")}});
        return listOf(QStringLiteral("notifications"), items, 12);
    });
    NotificationListScreen screen(harness.useCases);
    // Ten notifications and the loading row make 11; the loading row is the last one, at index 10.
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 11; }));
    EXPECT_EQ(screen.rows().item(10)->text(), QStringLiteral("Loading"));
    // Shown tall enough for every row: the loading row is in view and asks for page 2.
    screen.resize(800, 4000);
    screen.show();
    // The loading row goes and two notifications come, so the count rises from 11 to 12 only.
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 12; }));
    // With 12 of 12 rows loaded, no third request may follow.
    EXPECT_EQ(served, 2);
    EXPECT_FALSE(screen.controller().list().hasMorePages()) << "no loading row is left";
}

TEST_F(ServerListScreensTest, TheProgressTableSpeaksItsCellsAndShowOpensTheAttempts)
{
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"),
        listOf(QStringLiteral("user_progress_trackings"), {record(31, 7, QStringLiteral("completed"), QStringLiteral("2024-03-05T14:07:00Z"))}, 1));
    UserLessonProgressStatusListScreen screen(harness.useCases);
    // The headings are row 0 of the table itself, so one record gives two rows and the records
    // start at row 1.
    ASSERT_TRUE(waitUntil([&] { return screen.table().rowCount() == 2; }));
    EXPECT_EQ(screen.table().item(0, 1)->text(), QStringLiteral("Lesson Name"));
    EXPECT_EQ(screen.table().item(1, 0)->text(), QStringLiteral("7"));
    harness.fake.transcript.clear();
    screen.table().setCurrentCell(1, 1);
    // A cell is not spoken at once but after a short delay on the fake scheduler; without this
    // step the transcript would still have no spoken line.
    harness.fake.scheduler.advance(100);
    EXPECT_TRUE(harness.fake.transcript.lines().filter(QStringLiteral("say ")).join(QString()).contains(QStringLiteral("Lesson Name Home row")));

    // The focused cell's column is outlined, heading included; another column is not.
    screen.resize(900, 600);
    // Samples a single pixel, one in from the cell's left edge at half its height, and compares it
    // with the outline colour exactly. The grab has to come before the rectangle is read, or the
    // rectangle could belong to an older layout.
    const auto outlined = [&](int row, int column) {
        const QImage image = screen.table().viewport()->grab().toImage(); // lays the table out first
        const QRect cell = screen.table().visualItemRect(screen.table().item(row, column));
        return image.pixelColor(cell.left() + 1, cell.center().y()) == QColor(0x19, 0x76, 0xD2);
    };
    EXPECT_TRUE(outlined(1, 1));
    EXPECT_TRUE(outlined(0, 1));
    EXPECT_FALSE(outlined(1, 0));

    screen.table().setCurrentCell(1, UserLessonProgressStatusListScreen::showColumn);
    pressOn(&screen.table(), Qt::Key_Return);
    EXPECT_EQ(harness.fake.navigator.routeStack().last(), RouteNames::userLessonProgressDetails);
    // The route carries the lesson id 31, not the lesson number 7 that the row displays.
    EXPECT_EQ(harness.fake.navigator.topArguments().value(RouteArguments::lessonId).toString(), QStringLiteral("31"));

    // The search takes digits only, at most three, and runs on Enter.
    QTest::keyClicks(&screen.searchField(), QStringLiteral("3x1234"));
    // Of "3x1234" the x is refused, 3, 1 and 2 fill the field, and the last two digits no longer
    // fit.
    EXPECT_EQ(screen.searchField().text(), QStringLiteral("312"));
}

// The focus moving on cuts short what the cell it left was saying.
// Each line of a server list is heard once: a screen reader reads the rows and cells (the program
// says nothing while one runs), or the program says them (Your Progress's cells, while none runs).
TEST_F(ServerListScreensTest, EachLineIsHeardOnceFromTheProgramOrFromAScreenReader)
{
    // The three lists are registered once, before the loop, and serve both the pass without and
    // the pass with a screen reader.
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"),
        listOf(QStringLiteral("user_progress_trackings"),
            {record(31, 7, QStringLiteral("completed"), QStringLiteral("2024-03-05T14:07:00Z")),
                record(32, 8, QStringLiteral("in_progress"), QStringLiteral("2024-03-06T14:07:00Z"))},
            2));
    QJsonArray notifications;
    for (int i = 1; i <= 2; ++i)
        notifications.append(QJsonObject {{QStringLiteral("id"), i}, {QStringLiteral("title"), QStringLiteral("N%1").arg(i)},
            {QStringLiteral("description"), QStringLiteral("D")}, {QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00Z")}});
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"),
        listOf(QStringLiteral("notifications"), notifications, 2));
    QJsonArray requests;
    for (int i = 1; i <= 2; ++i)
        requests.append(QJsonObject {{QStringLiteral("id"), i}, {QStringLiteral("unique_id"), QStringLiteral("R%1").arg(i)},
            {QStringLiteral("title"), QStringLiteral("App  related issue")}, {QStringLiteral("status"), QStringLiteral("pending")},
            {QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00Z")}});
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/complaints"), listOf(QStringLiteral("complaints"), requests, 2));

    for (const bool screenReaderRuns : {false, true}) {
        SCOPED_TRACE(screenReaderRuns ? "with a screen reader" : "without one");
        // Set before the screens are built, so they run under the same setting from construction
        // on.
        harness.fake.screenReader.running = screenReaderRuns;
        // Keeps only the spoken lines; entries such as "stop speech", which a cell change also
        // writes, would upset the counts.
        const auto said = [this] { return harness.fake.transcript.lines().filter(QStringLiteral("say ")); };
        {
            SCOPED_TRACE("Your Progress");
            UserLessonProgressStatusListScreen screen(harness.useCases);
            ASSERT_TRUE(waitUntil([&] { return screen.table().rowCount() == 3; }));
            harness.fake.transcript.clear();
            // Visits a heading, two cells of the first record and one of the second, so moves
            // along a row and down a column are both covered.
            for (const auto& [row, column] : {std::pair {0, 0}, std::pair {1, 0}, std::pair {1, 1}, std::pair {2, 1}}) {
                screen.table().setCurrentCell(row, column);
                // Each cell gets its time to be spoken before the next move, which would otherwise
                // cut it off and leave fewer than four lines.
                harness.fake.scheduler.advance(150);
            }
            const QStringList spoken = said();
            if (screenReaderRuns) {
                EXPECT_EQ(spoken, QStringList {}) << "the screen reader reads the table";
            } else {
                // One line for each of the four moves. Index 1 is cell (1, 0), heard as "Lesson
                // Number 7", and index 2 is cell (1, 1), heard as "Lesson Name Home row".
                ASSERT_EQ(spoken.size(), 4);
                EXPECT_TRUE(spoken.at(1).endsWith(QStringLiteral("\"Lesson Number 7\""))) << spoken.at(1).toStdString();
                EXPECT_TRUE(spoken.at(2).endsWith(QStringLiteral("\"Lesson Name Home row\""))) << spoken.at(2).toStdString();
            }
            // What a screen reader reads: the table, each cell under its column's heading.
            EXPECT_FALSE(isKeptOutOfAccessibilityTree(&screen.table()));
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&screen.table());
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->role(), QAccessible::Table);
            EXPECT_EQ(table->text(QAccessible::Name).trimmed(), table->text(QAccessible::Name)) << "no name of blanks";
            ASSERT_NE(table->tableInterface(), nullptr);
            // Row 1 is the first record, as the headings take row 0; the cell has to report that
            // heading as its column header for a screen reader to read both.
            QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 1);
            ASSERT_NE(cell, nullptr);
            const QList<QAccessibleInterface*> headings = cell->tableCellInterface()->columnHeaderCells();
            ASSERT_EQ(headings.size(), 1);
            EXPECT_EQ(headings.first()->text(QAccessible::Name), QStringLiteral("Lesson Name"));
        }
        for (const char* name : {"Notifications", "contact requests"}) {
            SCOPED_TRACE(name);
            // Owns whichever screen is built below. The rows pointer refers to a list inside that
            // screen and must not be used once the screen is gone.
            std::unique_ptr<ServerListPage> screen;
            QListWidget* rows = nullptr;
            if (QLatin1String(name) == QLatin1String("Notifications")) {
                auto* notificationList = new NotificationListScreen(harness.useCases);
                rows = &notificationList->rows();
                screen.reset(notificationList);
            } else {
                auto* requestList = new ContactDolmetStatusListScreen(harness.useCases);
                rows = &requestList->rows();
                screen.reset(requestList);
            }
            ASSERT_TRUE(waitUntil([&] { return rows->count() >= 2; }));
            harness.fake.transcript.clear();
            rows->setFocus();
            rows->setCurrentRow(0);
            rows->setCurrentRow(1);
            // Well beyond the time a table cell needs to be spoken, so silence here means that
            // nothing was scheduled. Unlike the table, these lists stay silent in both passes.
            harness.fake.scheduler.advance(500);
            EXPECT_EQ(said(), QStringList {}) << "a screen reader reads the rows, or nobody needs them said";
            EXPECT_FALSE(isKeptOutOfAccessibilityTree(rows));
            EXPECT_EQ(voicedPartOf(rows), QLatin1String(name) == QLatin1String("Notifications") ? ScreenPart::notifications
                                                                                             : ScreenPart::contactRequests);
        }
    }
    harness.fake.screenReader.running = false;
}

// A request's row is read as one line, each part once: its number and reason, its status and its day.
TEST_F(ServerListScreensTest, ARequestRowIsReadAsOneLineEachPartOnce)
{
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/complaints"),
        listOf(QStringLiteral("complaints"),
            {QJsonObject {{QStringLiteral("id"), 12}, {QStringLiteral("unique_id"), QStringLiteral("R12")},
                {QStringLiteral("title"), QStringLiteral("App  related issue")}, {QStringLiteral("status"), QStringLiteral("pending")},
                {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")}}},
            1));
    ContactDolmetStatusListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 1; }));
    // The two spaces in "App  related issue" become one, the number comes from unique_id and not
    // from id, and the day is written month first with a padded day: 3/ 5/2024.
    EXPECT_EQ(screen.rows().item(0)->data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("#R12 App related issue, Status: pending, Created on :3/ 5/2024"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&screen.rows())->text(QAccessible::Name),
        QStringLiteral("Contact Dolmet Request's List Screen"));
}

TEST_F(ServerListScreensTest, TheFocusMovingOnInTheProgressTableStopsTheCellItLeft)
{
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"),
        listOf(QStringLiteral("user_progress_trackings"), {record(31, 7, QStringLiteral("completed"), QStringLiteral("2024-03-05T14:07:00Z"))}, 1));
    UserLessonProgressStatusListScreen screen(harness.useCases);
    ASSERT_TRUE(waitUntil([&] { return screen.table().rowCount() == 2; }));
    screen.table().setCurrentCell(1, 1);
    harness.fake.scheduler.advance(100);
    // Makes sure that there is speech to interrupt; otherwise the stop checked below would prove
    // nothing.
    ASSERT_TRUE(harness.fake.speech.isSpeaking());
    harness.fake.transcript.clear();
    screen.table().setCurrentCell(1, 2);
    // Compares the whole transcript before the scheduler moves: the old cell is stopped
    // immediately, and the new one has not been spoken yet.
    EXPECT_EQ(harness.fake.transcript.lines(), QStringList {QStringLiteral("stop speech")}) << "at once";
    harness.fake.scheduler.advance(100);
    const QStringList said = harness.fake.transcript.lines().filter(QStringLiteral("say "));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("Attempts"))) << said.first().toStdString();
}

// The progress table on a shown window, with the keys in it.
struct ShownProgressTable {
    // Shows and activates the window but does not wait for it; tests that need the keyboard focus
    // wait for the active window themselves.
    explicit ShownProgressTable(const UseCases& useCases)
        : screen(new UserLessonProgressStatusListScreen(useCases, &window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        window.resize(900, 700);
        window.show();
        window.activateWindow();
    }
    // Must stay declared before the screen: members are built in this order, and the screen takes
    // the window as its parent. The window then deletes the screen, so the raw pointer needs no
    // delete.
    QWidget window;
    UserLessonProgressStatusListScreen* screen;
};

TEST_F(ServerListScreensTest, TheProgressTableSaysLoadingAndThenTheCellTheNextPageBringsUnderTheCursor)
{
    // Four pages: ten rows, ten more kept back until released, ten more, and the last two.
    int served = 0;
    harness.server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"), [&served](const Request&) {
        ++served;
        QJsonArray items;
        // Lesson numbers start at served * 100, so a spoken number tells which page a row came
        // from: 200 is the first row of page 2.
        for (int i = 0; i < (served < 4 ? 10 : 2); ++i)
            items.append(record(served * 100 + i, served * 100 + i, QStringLiteral("completed"), QStringLiteral("2024-03-05T14:07:00Z")));
        const Answer answer = listOf(QStringLiteral("user_progress_trackings"), items, 32);
        // Holding back page 2 keeps the loading row in place long enough to be reached and spoken.
        return served == 2 ? Answer::held(answer) : answer;
    });
    ShownProgressTable shown(harness.useCases);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window, busyMachineLimitMs));
    QTableWidget& table = shown.screen->table();
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 12; })) << "the heading, ten rows and the loading row";
    table.setFocus();
    // Row 10 is the last record of page 1 and row 11 the loading row, so one press of Down lands
    // on it.
    table.setCurrentCell(10, 0);
    harness.fake.scheduler.advance(100);
    // Advances the scheduler, then returns the text between the first pair of quotes among the
    // spoken lines, or an empty string if nothing was said.
    const auto spoken = [this] {
        harness.fake.scheduler.advance(100);
        return harness.fake.transcript.lines().filter(QStringLiteral("say ")).join(u'|').section(u'"', 1, 1).toStdString();
    };

    harness.fake.transcript.clear();
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(spoken(), "Loading");

    int released = 0;
    // The request reaches the server some time after the key press, so the release is tried again
    // until one held answer has gone out.
    ASSERT_TRUE(waitUntil([&] { return (released += harness.server.releaseHeld()) == 1; })) << "the next page is asked for";
    harness.fake.transcript.clear();
    // The heading, twenty records and a new loading row. Row 11, where the cursor waits, now holds
    // lesson 200.
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 22; }));
    EXPECT_EQ(table.currentRow(), 11) << "the cursor stays where the loading row was";
    EXPECT_EQ(spoken(), "Lesson Number 200");

    // A page that comes in while the cursor is on a row already spoken leaves it unsaid.
    harness.fake.transcript.clear();
    // The cursor is on row 11, away from the loading row, so the page is asked for directly.
    shown.screen->controller().list().loadNextPage();
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 32; }));
    EXPECT_EQ(table.currentRow(), 11);
    EXPECT_EQ(spoken(), "");

    // Nor one that comes in after the learner left the table for the search field.
    shown.screen->searchField().setFocus();
    // After three pages the loading row is row 31. Making it current brings the last page although
    // the focus is in the search field.
    table.setCurrentCell(31, 0);
    harness.fake.transcript.clear();
    // The heading and all 32 records; there is no loading row any more.
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 33; }));
    // The scheduler has stood still since row 31 became current, so its pending "Loading" comes
    // out now. The row meanwhile holds lesson 400, whose text is not what is returned.
    EXPECT_EQ(spoken(), "Loading");
}

TEST_F(ServerListScreensTest, AProgressSearchWithoutAMatchSaysSo)
{
    // This answer stays the same whatever is searched for, so finding nothing for "99" has to come
    // from the screen's own matching against lesson 7.
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings"),
        listOf(QStringLiteral("user_progress_trackings"), {record(31, 7, QStringLiteral("completed"), QStringLiteral("2024-03-05T14:07:00Z"))}, 1));
    ShownProgressTable shown(harness.useCases);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window, busyMachineLimitMs));
    ASSERT_TRUE(waitUntil([&] { return shown.screen->table().rowCount() == 2; }));
    QLineEdit& search = shown.screen->searchField();
    // The test sets no focus: the search field has to have it as soon as the window is active.
    ASSERT_EQ(QApplication::focusWidget(), &search);

    QTest::keyClicks(&search, QStringLiteral("99"));
    QTest::keyClick(&search, Qt::Key_Return);
    // Announced as the focus reaches it, like every line that says a list is empty.
    QWidget* told = QApplication::focusWidget();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->isVisible());
    // Checked without waiting, so the search has to finish and move the focus while Enter is being
    // handled.
    EXPECT_EQ(told->accessibleName(), UserLessonProgressStatusListScreen::emptyText);

    // Back to the field, and an empty search brings the rows back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), &search);
    search.clear();
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_TRUE(shown.screen->table().isVisible());
}

TEST_F(ServerListScreensTest, AttemptCellsCarryHeadingAndValueWithTheMonthFirst)
{
    const QString updated = QStringLiteral("2024-03-05T14:07:00Z");
    harness.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user_progress_trackings/31"),
        listOf(QStringLiteral("user_progress_trackings"), {record(31, 7, QStringLiteral("in_progress"), updated)}, 1));
    UserLessonProgressDetailsScreen screen(QStringLiteral("31"), harness.useCases);
    // Unlike the progress table, this one has no heading row among its rows: one record gives one
    // row, and the record is row 0.
    ASSERT_TRUE(waitUntil([&] { return screen.table().rowCount() == 1; }));
    EXPECT_EQ(screen.table().item(0, 0)->text(), QStringLiteral("In Progress"));
    EXPECT_EQ(screen.table().item(0, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Status: In Progress"));
    // The expected date and time are worked out in the machine's own time zone, so the test holds
    // wherever it runs, even where the day differs from the UTC one.
    const QDateTime local = QDateTime::fromString(updated, Qt::ISODate).toLocalTime();
    const QString time = CommonFunctionUtil::formatDateTime12Hour(local);
    EXPECT_EQ(screen.table().item(0, 1)->text(),
        QStringLiteral("%1/%2/%3 ").arg(local.date().day()).arg(local.date().month()).arg(local.date().year()) + time);
    // The visible text puts the day first and the text for a screen reader the month first: where
    // the local date is 5 March 2024, the cell shows 5/3/2024 and is read as 3/5/2024.
    EXPECT_EQ(screen.table().item(0, 1)->data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Last Updated: %1/%2/%3 ").arg(local.date().month()).arg(local.date().day()).arg(local.date().year()) + time);
}

} // namespace
