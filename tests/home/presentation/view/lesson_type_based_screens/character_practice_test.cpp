/*
 * The character practice screen is built by its route and followed from its first drawing to its
 * removal. The constructor puts one seeded sub-lesson into the Constants globals, which the
 * screen's lesson then runs on. The test detaches and reattaches the keyboard handler, sends the
 * right key through the hub and moves the fake clock so that the lesson can judge it. It then
 * checks that assistive technology finds no text and that a removed screen no longer navigates.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "home/presentation/view/route_generator.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

namespace {

class CharacterPracticeScreenTest : public SeededCourseTest {
protected:
    CharacterPracticeScreenTest()
    {
        // Sub-lesson 1012 of the seeded course: task 3021 with the sub-task "k".
        SubLessonTableData row;
        row.serverId = QStringLiteral("1012");
        row.infoSuccessAudio = QStringLiteral("null");
        Constants::subLessonList = {row};
        Constants::currentSubLessonIndex = 0;
        Constants::currentLessonTitle = QStringLiteral("1. Keys");
    }
    ~CharacterPracticeScreenTest() override
    {
        // The flags are static and outlive the fixture, so a keyboard block left by the right key
        // would carry over into the next test.
        InputFlags::reset();
    }
};

TEST_F(CharacterPracticeScreenTest, routeBuildsTheScreenWhichDrawsTheFirstSubTaskAndTakesTheKeys)
{
    std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"));
    auto* screen = qobject_cast<CharacterPractice*>(widget.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->keyboardHandlerAttached());
    EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 3021"), QStringLiteral("Type k"), QStringLiteral("k")}));

    // The help keys take the keyboard away; the handler comes back on return, once.
    screen->controller().stopKeyboardListener();
    EXPECT_FALSE(Platform::current().keyboard->hasHandler(screen));
    screen->controller().startKeyboardListener();
    screen->controller().startKeyboardListener();
    EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));

    // A key through the hub reaches the lesson.
    local.platform.scheduler.advance(5000);
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Down, 107, 0, QStringLiteral("k"), false, false});
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, 107, 0, QStringLiteral("k"), false, false});
    local.platform.scheduler.advance(100);
    // This log line is the evidence that the key got past the hub and into the lesson's own
    // handling.
    EXPECT_TRUE(log.contains(QStringLiteral("work executed")));

    // The lesson speaks for itself: a screen reader finds neither the screen nor its texts.
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(screen));
    const QList<QLabel*> labels = screen->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* label : labels) {
        // Qt by default offers a label's text as its accessible name, so each label needs its own
        // check; hiding the screen alone would not prove this.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty()) << label->text().toStdString();
        EXPECT_TRUE(iface->state().invisible);
    }

    // The right key has just been accepted, so the lesson still has steps waiting. A "replace"
    // line in the next minute would mean that a removed screen had changed the route.
    widget.reset();
    local.platform.scheduler.advance(60'000);
    EXPECT_TRUE(local.platform.transcript.take().filter(QStringLiteral("replace")).isEmpty());
}

} // namespace
