// A dialog over a screen has the keys: an alert of another part (a refused write) over the
// sub-lesson's welcome screen and over a lesson is heard, takes every key, and closes with Enter;
// nothing beneath hears a key meanwhile or says anything over it, and the screen beneath goes on
// where it was once it closes.

#include "end_to_end/tour.h"

#include "home/presentation/logic/components/spoken_alert.h"

namespace {

const QString alertText = QStringLiteral("Progress cannot be saved on this computer");

QStringList said(const QStringList& lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^(say|play) ")));
}

// Raised as another part of the program raises it, over whatever is on top.
void raiseTheAlert(FirstRun& run, SpokenAlert& alert)
{
    run.fake.transcript.take();
    alert.show(alertText);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 3000));
}

} // namespace

TEST(DialogKeys, AnAlertOverTheWelcomeScreenHasEveryKeyAndEnterClosesItWithTheScreenGoingOn)
{
    FirstRun run(FirstRun::LessonDialogs::shown);
    signUpAndReachTheLessons(run);
    openLessonAt(run, 0);
    run.let(300);
    SpokenAlert alert;
    raiseTheAlert(run, alert);
    const QStringList opening = said(run.fake.transcript.take());
    ASSERT_FALSE(opening.isEmpty());
    EXPECT_TRUE(opening.first().contains(alertText)) << opening.join(u'\n').toStdString();

    // The welcome screen waits quietly under it, long past its own prompt's time.
    run.let(20000);
    EXPECT_TRUE(said(run.fake.transcript.take()).isEmpty());

    // Keys of the screen beneath reach nothing there; each says the alert again.
    for (const auto& [key, modifiers] : {std::pair {Qt::Key_F6, Qt::NoModifier}, std::pair {Qt::Key_F2, Qt::ShiftModifier},
             std::pair {Qt::Key_K, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        run.press(key, modifiers);
        run.let(1500);
        EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
        EXPECT_NE(run.dialog(), nullptr);
        // The alert again, and nothing of the screen beneath.
        const QStringList seen = said(run.fake.transcript.take());
        ASSERT_EQ(seen.size(), 1) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.first().contains(alertText)) << seen.join(u'\n').toStdString();
    }

    // Enter closes it; the welcome screen beneath does not take that Enter, and says where the
    // learner is.
    run.press(Qt::Key_Return);
    EXPECT_TRUE(run.letUntil([&] { return run.dialog() == nullptr; }, 2000));
    run.let(8000);
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName) << "the Enter that closed the alert started the lesson";
    EXPECT_FALSE(said(run.fake.transcript.take()).isEmpty()) << "the welcome screen said nothing once back";

    // Its own Enter starts the sub-lesson.
    run.press(Qt::Key_Return);
    EXPECT_TRUE(run.letUntil([&] { return run.route() != LessonListController::welcomeRouteName; }, 5000));
}

TEST(DialogKeys, EscapeClosesTheTooManyAttemptsNoticeAndSoDoesEnter)
{
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(closing);
        FirstRun run(FirstRun::LessonDialogs::shown);
        signUpAndReachTheLessons(run);
        run.press(Qt::Key_Return);
        ASSERT_TRUE(reachRoute(run, LessonListController::welcomeRouteName, 3000));
        startFromTheWelcome(run, QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"));
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 20 && !(run.dialog() && run.dialog()->objectName() == QStringLiteral("DownloadingDialog")); ++i) {
            run.press(Qt::Key_J);
            run.letUntil([&] { return run.dialog() == nullptr || run.dialog()->objectName() == QStringLiteral("DownloadingDialog"); }, 5000);
            run.let(1500);
        }
        ASSERT_TRUE(run.dialog() && run.dialog()->objectName() == QStringLiteral("DownloadingDialog")) << "the notice never opened";
        run.let(1000);
        run.fake.transcript.take();
        run.press(closing);
        EXPECT_TRUE(run.letUntil([&] { return run.dialog() == nullptr; }, 3000)) << "the notice is still open";
        run.let(3000);
        EXPECT_EQ(run.route(), QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"));
        EXPECT_FALSE(said(run.fake.transcript.take()).isEmpty()) << "the task is not said again";
    }
}
