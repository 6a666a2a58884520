/*
 * The editing and navigation tests run here on the screens their routes build, with Qt key events
 * sent to the answer field. An application-wide event filter passes each key to the keyboard hub,
 * where the lesson listens, while the field carries out the editing keys. One test follows a
 * single sub-task to its mark and the summary route; the other looks at the success text and at
 * the field on a second sub-task. In both, the rows must exist before the route is built, and the
 * instructions must run before a key is sent.
 */
#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/platform/qt_key_adapter.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_lesson_fixture.h"
#include "home/presentation/view/components/answer_field.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/field_practice_screen.h"
#include "home/presentation/view/route_generator.h"

#include <QApplication>
#include <QKeyEvent>

#include <vector>

namespace {

// The editing and navigation tests on their real screens, the keys sent to the answer field as
// the window sends them.
class EditingAndNavigationTestScreensTest : public TestLessonTest<CharacterEditingTestController> {
protected:
    // The filter is a member and so is complete before this body runs. The destructor takes it off
    // the application while it still exists.
    EditingAndNavigationTestScreensTest() { qApp->installEventFilter(&filter); }
    ~EditingAndNavigationTestScreensTest() override { qApp->removeEventFilter(&filter); }

    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack and the field has changed by the time this returns. The release is sent as well, to
    // make a whole keystroke for the hub.
    static void send(QWidget* widget, Qt::Key key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    }

    // The base fixture is constructed before this member, so the filter is tied to the hub that is
    // current once the base has been set up.
    QtKeyEventFilter filter {*Platform::current().keyboard};
};

TEST_F(EditingAndNavigationTestScreensTest, eachTestIsAnsweredThroughItsScreenAndEndsInTheSummary)
{
    struct Case {
        const char* route;
        const char* screenName;
        QString preloaded;
        QString expected;
        int start;
        int expectedPos;
        std::vector<Qt::Key> keys;
        QString shownBefore;
        QString shownAfter;
    };
    // A bar in the preloaded text becomes a line break: "ask|lads" shows as "ask\nlads", eight
    // characters, so start 8 is its end and Backspace leaves "ask\nlad". That still matches "ask |
    // lad", spaces around the bar and all. In the navigation cases the expected "x" never occurs
    // in the field, so the mark depends on the cursor: Down from 0 in "ask\nlad" lands on 4, the
    // start of "lad".
    const Case cases[] = {
        {"LessonTypeName.CHARACTER_EDITING_TEST", "CharacterEditingTest", QStringLiteral("lass"), QStringLiteral("las"), 4, 0,
            {Qt::Key_Backspace}, QStringLiteral("lass"), QStringLiteral("las")},
        {"LessonTypeName.LINE_EDITING_TEST", "LineEditingTest", QStringLiteral("ask|lads"), QStringLiteral("ask | lad"), 8, 0,
            {Qt::Key_Backspace}, QStringLiteral("ask\nlads"), QStringLiteral("ask\nlad")},
        {"LessonTypeName.CHARACTER_NAVIGATION_TEST", "CharacterNavigationTest", QStringLiteral("ask a lad"), QStringLiteral("x"), 0, 2,
            {Qt::Key_Right, Qt::Key_Right}, QStringLiteral("ask a lad"), QStringLiteral("ask a lad")},
        {"LessonTypeName.LINE_NAVIGATION_TEST", "LineNavigationTest", QStringLiteral("ask|lad"), QStringLiteral("x"), 0, 4,
            {Qt::Key_Down}, QStringLiteral("ask\nlad"), QStringLiteral("ask\nlad")},
        {"LessonTypeName.WORD_EDITING_TEST", "WordEditingTest", QStringLiteral("ask a lads"), QStringLiteral("ask a lad"), 0, 0,
            {Qt::Key_Backspace}, QStringLiteral("ask a lads"), QStringLiteral("ask a lad")},
        {"LessonTypeName.WORD_NAVIGATION_TEST", "WordNavigationTest", QStringLiteral("ask a lad"), QStringLiteral("x"), 0, 5,
            {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, QStringLiteral("ask a lad"), QStringLiteral("ask a lad")},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const QByteArray id = QByteArray::number(1700 + ++made);
        useSubLesson(id.constData());
        addTask(id.constData(), 1, c.preloaded);
        addSubTask(id.constData(), c.expected, c.start, c.expectedPos);
        // The marks are static totals. Without this, the second case would add to the first one's
        // and the checks for exactly 1 would fail.
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        {
            std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QString::fromLatin1(c.route));
            auto* screen = qobject_cast<FieldPracticeScreen*>(widget.get());
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->objectName(), QString::fromLatin1(c.screenName));
            AnswerField* field = screen->answerField();
            EXPECT_EQ(field->toPlainText(), c.shownBefore);
            EXPECT_FALSE(field->isHidden());
            runInstructions();
            for (const Qt::Key key : c.keys) {
                send(field, key);
                // Each key gets its own 400 ms, so the lesson can deal with it before the next one
                // arrives.
                advance(400);
            }
            EXPECT_EQ(field->toPlainText(), c.shownAfter);
            // The transcript is emptied before Return, so the route change found below can only
            // have followed the answer.
            fake().transcript.take();
            send(field, Qt::Key_Return);
            advance(5000);
            EXPECT_EQ(Constants::testMarksObtained, 1);
            EXPECT_EQ(Constants::testTotalMarks, 1);
            EXPECT_TRUE(fake().transcript.take().contains(QStringLiteral("replace ") + RouteNames::testSummary));
        }
        // The screen is already destroyed at the end of the inner block, so nothing of this lesson
        // can set the flags again before the next case.
        InputFlags::reset();
    }
}

TEST_F(EditingAndNavigationTestScreensTest, theLineTestsHideAFurtherSubTasksFieldAndTheWordNavigationTestShowsItsSuccessTwice)
{
    struct Case {
        const char* route;
        bool fieldOnSecondSubTask;
        int successTexts;
    };
    // The four routes share the same rows but differ in what they draw: the line tests show no
    // success text and lose the field on the second sub-task, while the word navigation test draws
    // the text twice.
    const Case cases[] = {
        {"LessonTypeName.LINE_EDITING_TEST", false, 0},
        {"LessonTypeName.LINE_NAVIGATION_TEST", false, 0},
        {"LessonTypeName.CHARACTER_EDITING_TEST", true, 1},
        {"LessonTypeName.WORD_NAVIGATION_TEST", true, 2},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const QByteArray id = QByteArray::number(1710 + ++made);
        useSubLesson(id.constData());
        addTask(id.constData(), 1, QStringLiteral("ab|cd"));
        addSubTask(id.constData(), QStringLiteral("x"));
        addSubTask(id.constData(), QStringLiteral("y"));
        {
            std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(QString::fromLatin1(c.route));
            auto* screen = qobject_cast<FieldPracticeScreen*>(widget.get());
            ASSERT_NE(screen, nullptr);
            runInstructions();
            send(screen->answerField(), Qt::Key_Return);
            advance(100 + 50 + 300);
            // While the success message plays.
            const QString success = QStringLiteral("Good ") + QString::number(4990 + subTaskCount - 1);
            // Two sub-tasks were added, so stepping back one from the latest number gives the
            // first, which has just been answered. count() compares whole entries and so tells one
            // drawing from two.
            EXPECT_EQ(screen->bodyTexts().count(success), c.successTexts) << screen->bodyTexts().join(u'|').toStdString();
            advance(5000);
            // isHidden() tells whether the field itself was hidden, and does not depend on the
            // window being on the screen.
            EXPECT_EQ(!screen->answerField()->isHidden(), c.fieldOnSecondSubTask);
            // The task text goes with the first sub-task; its absence also shows that the lesson
            // has moved on.
            EXPECT_FALSE(screen->bodyTexts().contains(QStringLiteral("Task ") + QString::fromLatin1(id)));
        }
        InputFlags::reset();
    }
}

} // namespace
