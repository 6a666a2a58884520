/*
 * Checks the keys and the speech of the page shown for an error. Each table case builds a stack of
 * routes with the page on top, sends key presses at set times on the fake clock and compares the
 * stack that remains. A last test covers the announcement and the keys the page leaves to others.
 */
#include "core/util/route_names.h"
#include "home/presentation/logic/other_controller/error_route_controller.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

// Counts on the codes of the function keys following one another: F1, F2, F3, F4.
constexpr quint64 f4 = LogicalKeys::f1 + 3;

KeyEvent key(quint64 logicalKey, KeyEvent::Type type)
{
    KeyEvent event;
    event.type = type;
    event.logicalKey = logicalKey;
    return event;
}

struct LeaveCase {
    const char* name;
    // The keys released on the page, with the time before each.
    std::vector<std::pair<quint64, qint64>> releases;
    // Listed from the bottom up and without the page itself, which the test pushes. The expected
    // stack names the page when it should stay.
    QStringList stackBelow;
    QStringList expectedStack;
};

void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class ErrorRouteControllerTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ErrorRouteControllerTest, EscapeOrADoubleF4LeavesThePageAndNothingElseDoes)
{
    const LeaveCase& c = GetParam();
    FakePlatform fake;
    for (const QString& name : c.stackBelow)
        fake.navigator.push(name, nullptr, {});
    fake.navigator.push(QStringLiteral("LessonTypeName.HELP"), nullptr, {});
    ErrorRouteController controller;
    for (const auto& [logicalKey, waitMs] : c.releases) {
        // The wait comes before the key, so {f4, 300} is a press 300 ms after the previous one.
        fake.scheduler.advance(waitMs);
        // Escape and F4 count as handled on press and on release, even when the page stays or has
        // already been left.
        EXPECT_TRUE(controller.onKeyPressedByUser(key(logicalKey, KeyEvent::Type::Down)));
        EXPECT_TRUE(controller.onKeyPressedByUser(key(logicalKey, KeyEvent::Type::Up)));
    }
    // Gives a late reaction time to show, so a page that should stay is still there after any wait
    // for a second press.
    fake.scheduler.advance(3000);
    EXPECT_EQ(fake.navigator.routeStack(), c.expectedStack);
}

// Two F4 presses 300 ms apart leave the page and 2000 ms apart do not. Leaving goes back to the
// lesson list if it is in the stack, dropping the screens between; without it just the page goes.
// After two escapes "Another" is still there, so the second one removed nothing.
INSTANTIATE_TEST_SUITE_P(Keys, ErrorRouteControllerTest,
    ::testing::Values(
        LeaveCase {"escape_back_to_the_list", {{LogicalKeys::escape, 0}},
            {RouteNames::lessonList, RouteNames::welcomeToSubLesson}, {RouteNames::lessonList}},
        LeaveCase {"double_f4_back_to_the_list", {{f4, 0}, {f4, 300}},
            {RouteNames::lessonList, RouteNames::welcomeToSubLesson}, {RouteNames::lessonList}},
        LeaveCase {"single_f4_stays", {{f4, 0}},
            {RouteNames::lessonList, RouteNames::welcomeToSubLesson},
            {RouteNames::lessonList, RouteNames::welcomeToSubLesson, QStringLiteral("LessonTypeName.HELP")}},
        LeaveCase {"f4_twice_too_slowly_stays", {{f4, 0}, {f4, 2000}}, {RouteNames::lessonList},
            {RouteNames::lessonList, QStringLiteral("LessonTypeName.HELP")}},
        LeaveCase {"without_the_list_the_screen_below", {{LogicalKeys::escape, 0}},
            {QStringLiteral("Other")}, {QStringLiteral("Other")}},
        LeaveCase {"a_second_escape_leaves_once", {{LogicalKeys::escape, 0}, {LogicalKeys::escape, 10}},
            {QStringLiteral("Other"), QStringLiteral("Another")}, {QStringLiteral("Other"), QStringLiteral("Another")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorRouteController, SpeaksWhatThePageShowsAndHowToLeaveAndLeavesOtherKeysAlone)
{
    FakePlatform fake;
    ErrorRouteController controller;
    controller.announce();
    // Looks for the text inside the spoken lines, since such a line also carries the language and
    // other details.
    EXPECT_TRUE(fake.transcript.lines().filter(QStringLiteral("say en-US")).join(u'\n').contains(
        ErrorRouteController::spokenText))
        << fake.transcript.lines().join(u'\n').toStdString();
    // The learner hears what the page shows first, and then the rest.
    EXPECT_TRUE(ErrorRouteController::spokenText.startsWith(ErrorRouteController::pageText));
    // False tells the caller that the key was not used here.
    EXPECT_FALSE(controller.onKeyPressedByUser(key(LogicalKeys::enter, KeyEvent::Type::Up)));
    EXPECT_FALSE(controller.onKeyPressedByUser(key(LogicalKeys::arrowDown, KeyEvent::Type::Up)));
}

} // namespace
