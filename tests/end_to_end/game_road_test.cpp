// The games: one from the games list to its result, and the steps of each game kind walked with the
// "next" button. Driven by keys only.

#include "end_to_end/tour.h"

#include "home/presentation/view/game_type_based_screens/game_type_walker_screen.h"

namespace {

TEST(FirstRun, ALearnerPlaysAGameFromTheGamesListToItsResult)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // From the first lesson's welcome screen, F10 opens the games list; Enter opens the first game.
    openTheListFromTheFirstWelcome(run, LessonListCategory::games);
    if (::testing::Test::HasFatalFailure())
        return;
    run.press(Qt::Key_Return);
    const QString game = RouteNames::gameScreenName(GameType::character_input);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == game; }, 3000)) << run.route().toStdString();

    // The instruction and the press-Enter prompt are spoken; Enter starts, each letter is typed and
    // judged with Enter; the second right answer ends the game on its result.
    run.let(6000);
    run.press(Qt::Key_Return);
    run.let(3000);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_L}) {
        run.press(key);
        run.let(500);
        run.press(Qt::Key_Return);
        run.let(3000);
    }
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameSummaryScreen; }, 5000))
        << run.route().toStdString();
    EXPECT_EQ(run.fake.transcript.lines().count(QStringLiteral("dialog right")), 2);
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));
    run.let(5000);
    EXPECT_TRUE(run.fake.transcript.lines().join(u'\n').contains(QStringLiteral("Test Score : Good Score")));
    // The game's instruction is recorded: played, not spoken.
    EXPECT_EQ(run.fake.transcript.lines().filter(QStringLiteral("/game_instructions/audios/instructions/gi_mr_19000.wav")).size(), 1);
    EXPECT_FALSE(run.fake.transcript.contains(QString::fromUtf8("say hi-IN 0.5 \"सूचना ऐका आणि एंटर दाबा\"")));
    // A game keeps no progress, here or at the server.
    EXPECT_EQ(progressOf(run, {QStringLiteral("1101")}), QStringList {QStringLiteral("1101 in_progress 0")})
        << "only the lesson the games list was opened from";
    EXPECT_EQ(run.services.database().getProgressOfCurrentUser().size(), 1);
    EXPECT_TRUE(run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).isEmpty());
}


TEST(FirstRun, ALearnerWalksTheStepsOfEachGameKindWithTheNextButton)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The last lesson: a sub-lesson for each game kind, each walked step by step with "next".
    openLessonAt(run, 9);
    if (::testing::Test::HasFatalFailure())
        return;
    struct Walk {
        const char* subLesson;
        const char* route;
        QStringList subTasks;
    };
    const Walk walks[] = {
        {"1141", "DifficultyTypeName.CHARACTER_INPUT", {QStringLiteral("क"), QStringLiteral("त"), QStringLiteral("र")}},
        {"1142", "DifficultyTypeName.CHARACTER_FALLING", {QStringLiteral("क"), QStringLiteral("त")}},
        {"1143", "DifficultyTypeName.WORD_INPUT", {QStringLiteral("कमल"), QStringLiteral("घर")}},
        {"1144", "DifficultyTypeName.WORD_PUZZLE", {QStringLiteral("कमल"), QStringLiteral("घर")}},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.route);
        ASSERT_TRUE(reachRoute(run, LessonListController::welcomeRouteName, 20000));
        ASSERT_EQ(currentSubLesson(), QLatin1String(walk.subLesson));
        startFromTheWelcome(run, QLatin1String(walk.route));
        if (::testing::Test::HasFatalFailure())
            return;
        auto* screen = qobject_cast<GameTypeWalkerScreen*>(run.navigator().currentScreen());
        ASSERT_NE(screen, nullptr);
        for (const QString& subTask : walk.subTasks) {
            EXPECT_TRUE(screen->bodyTexts().contains(QStringLiteral("Sub Task is :-  ") + subTask))
                << screen->bodyTexts().join(u'|').toStdString();
            // The learner is on "next" from the start and stays there from step to step.
            ASSERT_TRUE(run.focusPath().split(u'/').contains(QStringLiteral("next"))) << run.focusPath().toStdString();
            run.press(Qt::Key_Return);
            run.let(5000);
        }
    }
    // After the last sub-lesson the walker closes, back on the lesson list.
    ASSERT_TRUE(reachRoute(run, RouteNames::lessonList, 5000));
    // Each walked sub-lesson is saved as done. The word puzzle saves its row as not completing the
    // lesson first; its second save, which would complete the lesson, finds no open row to close.
    EXPECT_EQ(progressOf(run, {QStringLiteral("1141"), QStringLiteral("1142"), QStringLiteral("1143"), QStringLiteral("1144")}),
        QStringList({QStringLiteral("1141 completed 0"), QStringLiteral("1142 completed 0"), QStringLiteral("1143 completed 0"),
            QStringLiteral("1144 completed 0")}));
    // The first task and its first sub-task are recorded, the rest spoken.
    const QStringList heard = run.fake.transcript.lines();
    EXPECT_EQ(heard.filter(QStringLiteral("/tasks/audios/instructions/t_mr_1241.wav")).size(), 1);
    EXPECT_EQ(heard.filter(QStringLiteral("/sub_tasks/audios/instructions/st_mr_1346.wav")).size(), 1);
    EXPECT_EQ(heard.filter(QRegularExpression(QStringLiteral("^say hi-IN [0-9.]+ \"आता र टाईप करा\"$"))).size(), 1);
    EXPECT_EQ(heard.filter(QRegularExpression(QString::fromUtf8("^say hi-IN [0-9.]+ \"घर\"$"))).size(), 2);
    EXPECT_TRUE(run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).isEmpty())
        << "the walkers keep their progress on this computer";
}

} // namespace
