/*
 * These tests open the character and key acquaintance screens by their routes and compare what
 * each screen reports as drawn with what its sub-task should show. Each test first writes a lesson
 * type, a task and a sub-task, then points the Constants globals at the sub-lesson, because the
 * route name is worked out from those globals. Keys go in through the platform's keyboard hub, and
 * the fixture's fake clock moves the lesson forward. The route must therefore be built after the
 * rows and globals are set, and keys are pressed once the instructions have had time to run.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/key_acquaintance.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "home/presentation/view/route_generator.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/practice_lesson_fixture.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Sends a whole keystroke with an empty character, so the lesson has only the key code to judge
// by. Nothing here moves the clock, so follow-up work waits for the caller's advance().
void press(quint64 key)
{
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
}

class CharacterAcquaintanceScreenTest : public PracticeLessonTest<CharacterAcquaintanceController> {
protected:
    // A sub-lesson of the character acquaintance with one sub-task; its screen from the route.
    std::unique_ptr<QWidget> openWith(const QString& id, const QString& expected)
    {
        // The ids are built from the sub-lesson id: "1901" gives task "31901" and sub-task
        // "41901". The expected texts below, such as "Task 31901" and "Good 41911", rely on this
        // scheme.
        addLessonType(db(), QStringLiteral("291"), QStringLiteral("LessonTypeName.CHARACTER_ACQUAINTANCE"));
        addTask(QStringLiteral("3") + id, id, 1);
        addSubTask(QStringLiteral("4") + id, QStringLiteral("3") + id, expected, 1, QStringLiteral("1"),
            QStringLiteral("Find it"));
        Constants::subLessonList = {subLessonOfType(id, QStringLiteral("291"))};
        Constants::currentSubLessonIndex = 0;
        return RouteGenerator(local.services()).generateRoute(Constants::getNextSublessonScreenName());
    }
};

TEST_F(CharacterAcquaintanceScreenTest, theRouteBuildsTheScreenThatDrawsTheKeyAndTheHandOrTheSymbolOrTheSpaceBar)
{
    struct Case {
        QString course;
        QString expected;
        QStringList pictures;
        QStringList texts;
    };
    // Each picture is listed as "font family: glyph", and the glyph comes back as a text after the
    // expected key. For the Marathi letter the glyph is "k", so the texts hold the letter once and
    // "k" twice, for the key and the hand. Enter has one picture and so one glyph text, while the
    // space bar is an image path and adds none.
    const Case cases[] = {
        {QStringLiteral("EN_MR"), QStringLiteral("k"), {QStringLiteral("Clipart_English: k"), QStringLiteral("Handgesture_English: k")},
            {QStringLiteral("Task 31901"), QStringLiteral("Find it"), QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k")}},
        {QStringLiteral("MR"), QString::fromUtf8("क"), {QStringLiteral("Clipart: k"), QStringLiteral("Handgesture: k")},
            {QStringLiteral("Task 31902"), QStringLiteral("Find it"), QString::fromUtf8("क"), QStringLiteral("k"), QStringLiteral("k")}},
        {QStringLiteral("MR"), QStringLiteral("Enter"), {QStringLiteral("SpecialKey: \u00C2")},
            {QStringLiteral("Task 31903"), QStringLiteral("Find it"), QStringLiteral("Enter"), QStringLiteral("\u00C2")}},
        {QStringLiteral("MR"), QStringLiteral("Space"), {CharacterAcquaintance::spaceImagePath},
            {QStringLiteral("Task 31904"), QStringLiteral("Find it"), QStringLiteral("Space")}},
        // Any home-row key: no picture, and the expected key is not written out.
        {QStringLiteral("MR"), QStringLiteral("Any(list_of_home_row_key)"), {}, {QStringLiteral("Task 31905"), QStringLiteral("Find it")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.course + u'/' + c.expected).toStdString());
        // The course language changes the font families, "Clipart_English" against "Clipart", so
        // it is set before the rows are written and the screen is built.
        local.setCourseLanguage(c.course);
        rowsCourseLanguage = c.course;
        // Rows of earlier passes stay in the database, so the counter gives each case its own ids,
        // 1901 to 1905. The widget lives for one pass, which removes the old screen before the
        // next one is built.
        std::unique_ptr<QWidget> widget = openWith(QStringLiteral("190") + QString::number(++n), c.expected);
        auto* screen = qobject_cast<CharacterAcquaintance*>(widget.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(Platform::current().keyboard->hasHandler(screen));
        EXPECT_EQ(screen->pictures(), c.pictures);
        EXPECT_EQ(screen->bodyTexts(), c.texts);
    }
    // The space-bar picture is one of the program's own.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/") + CharacterAcquaintance::spaceImagePath).isNull());
}

TEST_F(CharacterAcquaintanceScreenTest, aSuccessTextKeepsTheKeyButNotTheSpaceBarAndTheScreenGoesQuietWhenRemoved)
{
    std::unique_ptr<QWidget> widget = openWith(QStringLiteral("1911"), QStringLiteral("Space"));
    auto* screen = qobject_cast<CharacterAcquaintance*>(widget.get());
    ASSERT_NE(screen, nullptr);
    advance(3000);
    // A wrong key leaves the picture as it was.
    press(practice_keys::k);
    advance(100 + 1000 + 1050);
    EXPECT_EQ(screen->pictures(), QStringList({CharacterAcquaintance::spaceImagePath}));
    press(32);
    // These 3260 ms end shortly after the success text has begun. A much longer step would run
    // past it, and "Good 41911" would no longer be on the screen.
    advance(100 + 1050 + 1000 + 1050 + 60);
    // The image has given way to a glyph in the key font. The glyph is itself a space, which is
    // why two spaces follow the colon.
    EXPECT_EQ(screen->pictures(), QStringList({QStringLiteral("SpecialKey:  ")}));
    EXPECT_TRUE(screen->bodyTexts().contains(QStringLiteral("Good 41911")));
    // Speech from before the removal is dropped, so a "say" line found later can only come from a
    // timer or callback that outlived the screen.
    fake().transcript.clear();
    widget.reset();
    advance(60'000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("say")).isEmpty());
}

class KeyAcquaintanceScreenTest : public PracticeLessonTest<KeyAcquaintanceController> {};

TEST_F(KeyAcquaintanceScreenTest, theScreenDrawsTheLastKeyAndTheF10NoteButNeverTheGroup)
{
    addLessonType(db(), QStringLiteral("292"), QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE"));
    addTask(QStringLiteral("31921"), QStringLiteral("1921"), 1);
    // The expected input describes a group of keys instead of naming one, so the screen has no key
    // to draw until the learner presses one.
    addSubTask(QStringLiteral("41921"), QStringLiteral("31921"), QStringLiteral("12 keys out of (12 function keys and/or delete key)"),
        1, QStringLiteral("1"), QStringLiteral("Find the function keys"));
    Constants::subLessonList = {subLessonOfType(QStringLiteral("1921"), QStringLiteral("292"))};
    Constants::currentSubLessonIndex = 0;
    std::unique_ptr<QWidget> widget = RouteGenerator(local.services()).generateRoute(Constants::getNextSublessonScreenName());
    auto* screen = qobject_cast<KeyAcquaintance*>(widget.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->bodyTexts(), QStringList({QStringLiteral("Task 31921"), QStringLiteral("Find the function keys")}));
    EXPECT_TRUE(screen->drawnKey().isEmpty());
    advance(3000);
    press(4294969354ULL);
    const QString note = screen->controller().f10NoteText();
    // The note is there as soon as the key is dispatched, before the clock moves; the drawn key is
    // checked only after 200 ms.
    EXPECT_EQ(screen->bodyTexts().last(), note);
    advance(200);
    EXPECT_EQ(screen->drawnKey(), QStringLiteral("SpecialKey: \u00B0"));
    press(4294969345ULL);
    advance(200);
    EXPECT_EQ(screen->drawnKey(), QStringLiteral("SpecialKey: \u00A3"));
    // The note belongs to the last key pressed, so another function key takes it away as well as
    // replacing the drawn key.
    EXPECT_FALSE(screen->bodyTexts().contains(note));
    // A substring search is used so that the group's description would be found even inside a
    // longer text.
    for (const QString& text : screen->bodyTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("12 keys"))) << text.toStdString();
}

} // namespace
