/*
 * A sub-lesson with two sub-tasks, Enter and then "k", is run on the screen its route builds. The
 * fixture writes the rows and sets the Constants globals from which the route name is derived. The
 * test answers the first sub-task through the keyboard hub and reads the screen at three moments:
 * before the answer, during the success text and on the second sub-task.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/practice_lesson_fixture.h"
#include "home/presentation/view/route_generator.h"

#include <gtest/gtest.h>

namespace {

class CharacterWithoutKanaMatraPracticeScreenTest
    : public PracticeLessonTest<CharacterWithoutKanaMatraPracticeController> {
protected:
    CharacterWithoutKanaMatraPracticeScreenTest()
    {
        addTask(QStringLiteral("3181"), QStringLiteral("1189"), 1);
        // The two sub-tasks differ in kind on purpose: a named key is drawn in "SpecialKey" and a
        // letter in "all", so moving on must also change the font family.
        addSubTask(QStringLiteral("4181"), QStringLiteral("3181"), QStringLiteral("Enter"), 1);
        addSubTask(QStringLiteral("4182"), QStringLiteral("3181"), QStringLiteral("k"), 2);
        addLessonType(db(), QStringLiteral("281"), QStringLiteral("LessonTypeName.CHARACTER_WITHOUT_KANA_MATRA_PRACTICE"));
        Constants::subLessonList = {subLessonOfType(QStringLiteral("1189"), QStringLiteral("281"))};
        Constants::currentLessonTitle = QStringLiteral("2. Letters");
    }
    static void press(quint64 key)
    {
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
    }
};

TEST_F(CharacterWithoutKanaMatraPracticeScreenTest, routeBuildsTheScreenThatDrawsTheKeyInItsFamilyOnlyWhileNoSuccessShows)
{
    // The route the welcome screen opens for this sub-lesson.
    std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(Constants::getNextSublessonScreenName());
    auto* screen = qobject_cast<CharacterWithoutKanaMatraPractice*>(widget.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 3181"), QStringLiteral("Type Enter"), QStringLiteral("Enter")}));
    EXPECT_EQ(screen->expectedInputFontFamily(), QStringLiteral("SpecialKey"));
    EXPECT_TRUE(log.contains(QStringLiteral("value of show rein data is false")));

    advance(3000);
    press(practice_keys::enter);
    // Judged, praised, and into the spoken success text.
    advance(100 + 1050 + 1000 + 1050 + 60);
    // The success text takes the place of the expected key, while the task and instruction stay.
    // With no key drawn, the font family is empty too.
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 3181"), QStringLiteral("Type Enter"), QStringLiteral("Good 4181")}));
    EXPECT_TRUE(screen->expectedInputFontFamily().isEmpty());
    advance(1000);
    // The task text belongs to the first sub-task only, so the list is one entry shorter from here
    // on.
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Type k"), QStringLiteral("k")}));
    EXPECT_EQ(screen->expectedInputFontFamily(), QStringLiteral("all"));

    // Only speech after the removal counts, so the praise already spoken is cleared first.
    fake().transcript.clear();
    widget.reset();
    advance(60'000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("say")).isEmpty());
}

} // namespace
