#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_navigation_test_controller.h"

#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_lesson_fixture.h"

namespace {

// What the six editing and navigation tests share with every test: one judgement per Enter, no
// spelling on F7, no skip on Shift+F2, the marks of the whole test and the means of each sub-lesson
// carried to the summary.
template <typename Controller>
class EditingAndNavigationTest : public TestLessonTest<Controller> {
protected:
    // A sub-lesson of one task over "ab cd", the cursor starting at 1 (inside a word, where no key
    // speaks a word): the field as prepared is right for expected input "ab cd" at position 1, and
    // wrong for "xy" at position 4, in every one of the six tests.
    void addSubLessonOf(const char* id, const QString& expected, int expectedPos)
    {
        this->subLessonId = QString::fromLatin1(id);
        const QByteArray task = QByteArray(id) + "1";
        this->addTask(task.constData(), 1, QStringLiteral("ab cd"));
        this->addSubTask(task.constData(), expected, 1, expectedPos);
    }
};
using TheSixTests = ::testing::Types<CharacterEditingTestController, LineEditingTestController,
    CharacterNavigationTestController, LineNavigationTestController, WordEditingTestController, WordNavigationTestController>;
TYPED_TEST_SUITE(EditingAndNavigationTest, TheSixTests);

TYPED_TEST(EditingAndNavigationTest, eachEnterIsJudgedOnceAndTheMarksReachTheSummary)
{
    this->addSubLessonOf("1801", QStringLiteral("ab cd"), 1);
    this->addSubLessonOf("1802", QStringLiteral("xy"), 4);
    Constants::subLessonList = {this->subLesson("1801"), this->subLesson("1802")};
    Constants::currentSubLessonIndex = 0;
    this->start();
    this->runInstructions();
    this->events();
    // F7 spells nothing and Shift+F2 skips nothing.
    this->press(LogicalKeys::function(7));
    this->press(LogicalKeys::function(2), true);
    this->advance(3000);
    EXPECT_TRUE(this->events().filter(QStringLiteral("say")).isEmpty());
    EXPECT_TRUE(this->fake().transcript.take().filter(QStringLiteral("replace")).isEmpty());
    // Enter twice, 300 ms apart: one judgement.
    this->log.clear();
    this->press(LogicalKeys::enter);
    this->advance(300);
    this->press(LogicalKeys::enter);
    this->advance(10'000);
    EXPECT_EQ(this->log.lines().count(QStringLiteral("work executed")), 1);
    EXPECT_TRUE(this->fake().transcript.take().contains(QStringLiteral("replace WelcomeToSubLEssonScreen")));
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
    this->controller.reset();
    const QStringList rows = this->progressRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("1801 100 "))) << rows.first().toStdString();

    // The last sub-lesson: a wrong answer, then the summary with the marks of both.
    this->start();
    this->runInstructions();
    this->press(LogicalKeys::enter);
    this->advance(10'000);
    EXPECT_TRUE(this->fake().transcript.take().contains(QStringLiteral("replace ") + RouteNames::testSummary));
    EXPECT_EQ(Constants::testMarksObtained, 1);
    EXPECT_EQ(Constants::testTotalMarks, 2);
    EXPECT_EQ(this->controller->calculateAccuracy(), 0.0);
    EXPECT_TRUE(this->log.contains(QStringLiteral("Marks obtained is 1 out of 2")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

} // namespace
