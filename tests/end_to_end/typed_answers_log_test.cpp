// What the learner types stays out of the log of a learner's run, as the PIN and the token do: a
// desktop session keeps the standard error in its journal. No answer, no field's text, no key and
// nothing read back from the field reaches it, in a game and in a word practice. (A run that logs
// what the learner hears writes those lines: the lessons' tests read them.) Driven by keys only.

#include "end_to_end/tour.h"

#include "home/presentation/view/components/answer_field.h"
#include "support/log_capture.h"

namespace {

// The text of the answer field on the screen on top.
QString fieldText(FirstRun& run)
{
    QWidget* screen = run.navigator().currentScreen();
    const auto* field = screen ? screen->findChild<AnswerField*>() : nullptr;
    return field ? field->toPlainText() : QString();
}

// The lines that hold any of the texts.
QStringList linesMentioning(const QStringList& lines, const QStringList& texts)
{
    QStringList found;
    for (const QString& line : lines)
        for (const QString& text : texts)
            if (!text.isEmpty() && line.contains(text))
                found << line;
    return found;
}

struct TypedRun {
    LogCapture log;
    FirstRun run;
    QStringList typed;
};

// A wrong answer typed into the games list's first game (four keys, then Enter), and into the
// word practice: three keys, Control+Left (the word read back), Backspace, Enter.
void typeWrongAnswers(TypedRun& t)
{
    FirstRun& run = t.run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;
    startTheFirstGame(run);
    if (::testing::Test::HasFatalFailure())
        return;
    for (const Qt::Key key : {Qt::Key_J, Qt::Key_H, Qt::Key_J, Qt::Key_D}) {
        run.press(key);
        run.let(300);
    }
    t.typed << fieldText(run);
    ASSERT_GE(t.typed.last().size(), 3) << "the keys reached the game's field";
    run.press(Qt::Key_Return);
    run.let(3000);
    ASSERT_TRUE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));

    run.press(Qt::Key_F4);
    run.let(500);
    run.press(Qt::Key_F4);
    ASSERT_TRUE(reachRoute(run, RouteNames::lessonList, 5000));
    run.let(2000);
    openLessonAt(run, 1);
    if (::testing::Test::HasFatalFailure())
        return;
    skipToTheSubLesson(run, QStringLiteral("1116"));
    if (::testing::Test::HasFatalFailure())
        return;
    startFromTheWelcome(run, QStringLiteral("LessonTypeName.WORD_PRACTICE"));
    if (::testing::Test::HasFatalFailure())
        return;
    for (const Qt::Key key : {Qt::Key_J, Qt::Key_H, Qt::Key_J}) {
        run.press(key);
        run.let(300);
    }
    t.typed << fieldText(run);
    ASSERT_GE(t.typed.last().size(), 3) << "the keys reached the practice's field";
    run.press(Qt::Key_Left, Qt::ControlModifier);
    run.let(1000);
    run.press(Qt::Key_End);
    run.press(Qt::Key_Backspace);
    run.let(1000);
    t.typed << fieldText(run);
    run.press(Qt::Key_Return);
    run.let(1300);
}

TEST(TypedAnswers, StayOutOfTheLogOfALearnersRun)
{
    TypedRun t;
    typeWrongAnswers(t);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(linesMentioning(t.log.lines(), t.typed), QStringList()) << "typed: " << t.typed.join(u' ').toStdString();
    EXPECT_EQ(linesMentioning(t.log.lines(), {QStringLiteral("user input"), QStringLiteral("User input"),
                  QStringLiteral("Text on screen"), QStringLiteral("being readen")}),
        QStringList());
}

} // namespace
