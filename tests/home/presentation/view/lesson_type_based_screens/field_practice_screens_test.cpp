/*
 * The practice screens with an answer field are tested for two things: that each route gives the
 * right screen and field, and that a key is shared properly between lesson and field. The first
 * test sends keys to the field and to the hub separately, so each side is seen alone. The second
 * installs the event filter on the application, so one Qt event passes through the hub and then
 * reaches the field. Field contents live in the controller's AnswerFieldModel, which the widget
 * mirrors, and the lesson's timing runs on the fake clock.
 */
#include "core/util/input_flags.h"
#include "home/presentation/view/components/answer_field.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/platform/qt_key_adapter.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"
#include "home/presentation/view/route_generator.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The route decides which screen and controller are built, so this one fixture also serves the
// navigation screens.
class FieldPracticeScreensTest : public FieldPracticeTest<CharacterEditingPracticeController> {};

TEST_F(FieldPracticeScreensTest, eachRouteOpensItsScreenWithTheFieldAndTakesTheKeys)
{
    struct Case {
        const char* route;
        const char* subLesson;
        const char* screenName;
        QString preloadedText;
        QString fieldText;
        bool fieldShown;
    };
    // The editing practice starts with an empty field whatever the task preloads. The navigation
    // screens show the text, with a bar as a line break: "ab|cd" becomes "ab\ncd". Without any
    // text, the line navigation screen hides its field, though the field object still exists.
    const Case cases[] = {
        {"LessonTypeName.CHARACTER_EDITING_PRACTICE", "1301", "CharacterEditingPractice", QStringLiteral("ignored"), QString(), true},
        {"LessonTypeName.CHARACTER_NAVIGATION_PRACTICE", "1302", "CharacterNavigationPractice", QStringLiteral("abc"), QStringLiteral("abc"), true},
        {"LessonTypeName.LINE_NAVIGATION_PRACTICE", "1303", "LineNavigationPractice", QStringLiteral("ab|cd"), QStringLiteral("ab\ncd"), true},
        {"LessonTypeName.LINE_NAVIGATION_PRACTICE", "1304", "LineNavigationPractice", QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subLesson);
        useSubLesson(c.subLesson);
        addTask(c.subLesson, 1, c.preloadedText);
        addSubTask(c.subLesson, QStringLiteral("RightArrow"), 1);
        std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QString::fromLatin1(c.route));
        auto* screen = qobject_cast<FieldPracticeScreen*>(widget.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(c.screenName));
        EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));
        EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task ") + c.subLesson, QStringLiteral("Press RightArrow")}));
        AnswerField* field = screen->answerField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->toPlainText(), c.fieldText);
        EXPECT_EQ(!field->isHidden(), c.fieldShown);

        // An editing key that reaches the field moves the model's cursor, and the widget shows it.
        AnswerFieldModel& model = screen->controller().textEditingController();
        // Text and cursor are set on the model, so the checks do not depend on the case's own
        // text. From offset 1 in "xyz", Right must give 2 in both the model and the widget.
        model.setTextAndSelection(QStringLiteral("xyz"), AnswerFieldModel::Selection::collapsed(1));
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // No event filter is installed in this test, so this key acts on the field without passing
        // through the hub.
        QApplication::sendEvent(field, &right);
        EXPECT_EQ(model.selection(), AnswerFieldModel::Selection::collapsed(2));
        EXPECT_EQ(field->textCursor().position(), 2);
        // Printable keys never type into it.
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(field, &letter);
        EXPECT_EQ(field->toPlainText(), QStringLiteral("xyz"));

        // A key through the hub reaches the lesson.
        fake().scheduler.advance(5000);
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Down, LogicalKeys::arrowRight, 0, {}, false, false});
        Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, LogicalKeys::arrowRight, 0, {}, false, false});
        fake().scheduler.advance(100);
        EXPECT_TRUE(log.contains(QStringLiteral("work executed")));
        // The log is kept across passes; an old "work executed" line would let the next case pass
        // without its key having arrived.
        log.clear();

        // Closing the screen ends everything the lesson started.
        fake().transcript.take();
        // The widget is destroyed early, inside the pass, so that the following minute of fake
        // time runs without a screen.
        widget.reset();
        fake().scheduler.advance(60'000);
        EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("say")).isEmpty());
        InputFlags::reset();
    }
}

TEST_F(FieldPracticeScreensTest, aKeyOnTheFieldIsSeenByTheLessonAndCarriedOutByTheField)
{
    useSubLesson("1305");
    addTask("1305", 1, QStringLiteral("abc"));
    addSubTask("1305", QStringLiteral("LeftArrow"), 1);
    // Installed on the application, the filter sees each event before the field does, which gives
    // the lesson the first look at a key.
    QtKeyEventFilter filter(*Platform::current().keyboard);
    qApp->installEventFilter(&filter);
    {
        std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QStringLiteral("LessonTypeName.CHARACTER_NAVIGATION_PRACTICE"));
        auto* screen = qobject_cast<FieldPracticeScreen*>(widget.get());
        ASSERT_NE(screen, nullptr);
        AnswerField* field = screen->answerField();
        // These 2500 ms take the lesson through its instructions, and the transcript is then
        // emptied so that only reactions to the keys remain.
        fake().scheduler.advance(300 + 1050 + 1050 + 100);
        fake().transcript.take();

        // A printable key is the lesson's alone: nothing is typed.
        QKeyEvent letterDown(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(field, &letterDown);
        EXPECT_EQ(field->toPlainText(), QStringLiteral("abc"));
        QKeyEvent letterUp(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(field, &letterUp);
        // The reaction to the wrong key must run to its end before Left is pressed, so that the
        // two attempts do not overlap.
        fake().scheduler.advance(wrongKeyRunMs);
        EXPECT_TRUE(fake().transcript.take().contains(QStringLiteral("dialog wrong")));

        // Left goes to the lesson and on to the field, which moves the cursor before the judging.
        QKeyEvent leftDown(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(field, &leftDown);
        // No fake time has passed since the key went down, so the cursor has moved before the
        // lesson's delayed judging begins.
        EXPECT_EQ(screen->controller().textEditingController().cursorOffset(), 0);
        QKeyEvent leftUp(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(field, &leftUp);
        fake().scheduler.advance(100 + 50);
        // The spoken "a" is the character at offset 0 of "abc", so the lesson read the cursor
        // after the move.
        EXPECT_TRUE(fake().transcript.take().contains(say(QStringLiteral("a"))));
        EXPECT_EQ(field->textCursor().position(), 0);
    }
    // The inner block has already destroyed the screen, so the filter stays in place for as long
    // as the lesson can receive keys.
    qApp->removeEventFilter(&filter);
}

} // namespace
