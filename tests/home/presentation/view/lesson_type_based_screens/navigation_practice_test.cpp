/*
 * Drives a navigation practice screen, built through RouteGenerator, with fake time and key
 * events. The fixture stores one task with one sub-task plus a lesson type, and each test sets
 * Constants::subLessonList before it builds the route, because the screen takes its sub-lesson
 * from there. Progress then comes from advance(), so the expected texts and framed items hold only
 * for the sums of milliseconds given. Keys go in through the platform's keyboard hub, with which
 * the screen registers its handler.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/navigation_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/practice_lesson_fixture.h"
#include "home/presentation/view/route_generator.h"

#include <gtest/gtest.h>

namespace {

class NavigationPracticeScreenTest : public PracticeLessonTest<NavigationPracticeController> {
protected:
    NavigationPracticeScreenTest()
    {
        // The ids form a chain: sub-task 4281 belongs to task 3281, and that task to sub-lesson
        // 1289, which both tests put first in their list. The expected "Task 3281" and "Good 4281"
        // repeat these ids, so they change together.
        addTask(QStringLiteral("3281"), QStringLiteral("1289"), 1);
        addSubTask(QStringLiteral("4281"), QStringLiteral("3281"), QStringLiteral("k"), 1);
        Constants::currentLessonTitle = QStringLiteral("3. Lists");
        addLessonType(db(), QStringLiteral("282"), QStringLiteral("LessonTypeName.NAVIGATION_PRACTICE"));
    }
};

TEST_F(NavigationPracticeScreenTest, routeBuildsTheScreenWhichShowsTheListOnlyAfterTheFirstSubTask)
{
    addSubTask(QStringLiteral("4282"), QStringLiteral("3281"), QStringLiteral("F4"), 2, QStringLiteral("2"));
    Constants::subLessonList = {subLessonOfType(QStringLiteral("1289"), QStringLiteral("282"))};
    // The route the welcome screen opens for this sub-lesson.
    std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(Constants::getNextSublessonScreenName());
    auto* screen = qobject_cast<NavigationPractice*>(widget.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 3281"), QStringLiteral("Type k")}));
    EXPECT_EQ(screen->framedItem(), 0);

    // The instructions end, the first sub-task's success text shows with item 1 framed.
    advance(300 + 1050 + 1050 + 60);
    EXPECT_EQ(screen->framedItem(), 1);
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 3281"), QStringLiteral("Type k"),
                                       QStringLiteral("Lesson 1"), QStringLiteral("Lesson 2"), QStringLiteral("Lesson 3"),
                                       QStringLiteral("Good 4281")}));
    advance(1000);
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Type F4"), QStringLiteral("Lesson 1"),
                                       QStringLiteral("Lesson 2"), QStringLiteral("Lesson 3")}));

    // A double F4 through the hub answers the sub-task; it does not leave the lesson.
    fake().transcript.clear();
    // The transcript is cleared before this wait, so anything said during these 2000 ms would also
    // break the exact comparison at the end.
    advance(2000);
    // No fake time passes between the two presses, and each Down has its Up, so they count as two
    // separate presses in quick succession.
    for (int i = 0; i < 2; ++i) {
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Down, practice_keys::f4, 0, {}, false, false});
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, practice_keys::f4, 0, {}, false, false});
    }
    advance(1000);
    // (The sub-task's instruction was heard before; the right answer's message carries the lesson
    // and is said as its dialog opens.)
    EXPECT_EQ(heard(), QStringList({QStringLiteral("dialog right"), QStringLiteral("Well done")}));
}

TEST_F(NavigationPracticeScreenTest, aSubLessonThatEndsByItselfRemovesTheKeyHandlerBeforeTheNextScreen)
{
    Constants::subLessonList = {subLesson(QStringLiteral("1289")), subLesson(QStringLiteral("1288"))};
    std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QStringLiteral("LessonTypeName.NAVIGATION_PRACTICE"));
    auto* screen = qobject_cast<NavigationPractice*>(widget.get());
    ASSERT_NE(screen, nullptr);
    advance(300 + 1050 + 1050 + 1050 + 1050 + 100);
    EXPECT_TRUE(heard().contains(QStringLiteral("replace WelcomeToSubLEssonScreen")));
    // The test still owns the screen, so its destructor has not run: the handler can only have
    // been removed by the end of the sub-lesson.
    EXPECT_FALSE(screen->keyboardHandlerAttached());
    EXPECT_FALSE(Platform::current().keyboard->hasHandler(screen));
}

} // namespace
