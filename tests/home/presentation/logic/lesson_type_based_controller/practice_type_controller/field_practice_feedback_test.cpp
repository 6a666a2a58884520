// What the field lessons do when the recording of the warning cannot be played.

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"

#include "field_practice_fixture.h"

namespace {

// Whether the wrong dialog waits for the spoken warning (else it closes at once, the warning still spoken).
template <typename Controller>
constexpr bool waitsForSpokenWarning = true;
template <>
constexpr bool waitsForSpokenWarning<CharacterEditingPracticeController> = false;

template <typename Controller>
class FieldPracticeFeedbackTest : public FieldPracticeTest<Controller> {};

using FieldLessons = ::testing::Types<CharacterEditingPracticeController, CharacterNavigationPracticeController,
    LineNavigationPracticeController>;
TYPED_TEST_SUITE(FieldPracticeFeedbackTest, FieldLessons);

TYPED_TEST(FieldPracticeFeedbackTest, anUnplayableWarningRecordingIsSpokenAndClosesTheDialogAsTheLessonSays)
{
    Constants::listOfWarningMsg = {QStringLiteral("Try again")};
    Constants::listOfWarningAudio = {QStringLiteral("missing.mp3")};
    this->addTask("3981", 1, QStringLiteral("ab|cd"));
    this->addSubTask("3981", QStringLiteral("k"));
    this->start();
    this->runInstructions();
    this->events();
    this->press(108);
    // Judged after 100 ms, the dialog 1 s later, the warning spoken 50 ms after that for 1 s.
    this->fake().scheduler.advance(100 + 1000 + 50 + 500);
    const QStringList seen = this->events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog wrong"))) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen.contains(this->say(QStringLiteral("Try again"))));
    EXPECT_EQ(this->fake().dialogs.feedbackPicture().isEmpty(), !waitsForSpokenWarning<TypeParam>);
    this->fake().scheduler.advance(500);
    EXPECT_TRUE(this->fake().dialogs.feedbackPicture().isEmpty());
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

} // namespace
