// The tests: the test lesson from the tests list through all its sub-lessons to the summary, twice;
// and its editing and navigation tests alone from the lesson list. Driven by keys only.

#include "end_to_end/tour.h"

namespace {

using Keys = std::vector<std::vector<Qt::Key>>;
// A test sub-lesson's screen and its answers, each a few keys closed by Enter.
struct TestAnswers {
    QString route;
    Keys answers;
};

// The typing tests: a word test, a character test and a sentence test; the word test's answers
// right or wrong, the others right.
std::vector<TestAnswers> typingTests(bool wordTestRight)
{
    const std::vector<Qt::Key> wrong {Qt::Key_J, Qt::Key_J};
    return {
        {QStringLiteral("LessonTypeName.WORD_TEST"), wordTestRight ? Keys {{Qt::Key_K, Qt::Key_L}, {Qt::Key_L, Qt::Key_K}} : Keys {wrong, wrong}},
        {QStringLiteral("LessonTypeName.CHARACTER_TEST"), {{Qt::Key_K}, {Qt::Key_L}}},
        {QStringLiteral("LessonTypeName.SENTENCE_TEST"), {{Qt::Key_K, Qt::Key_L, Qt::Key_Space, Qt::Key_L, Qt::Key_K}}},
    };
}
// The editing tests, by removing the prepared text's last character, and the navigation tests, by
// moving the cursor to the place asked for; all answered right.
const std::vector<TestAnswers>& editingAndNavigationTests()
{
    static const std::vector<TestAnswers> tests {
        {QStringLiteral("LessonTypeName.CHARACTER_EDITING_TEST"), {{Qt::Key_Backspace}}},
        {QStringLiteral("LessonTypeName.LINE_EDITING_TEST"), {{Qt::Key_Backspace}}},
        {QStringLiteral("LessonTypeName.CHARACTER_NAVIGATION_TEST"), {{Qt::Key_Right, Qt::Key_Right}}},
        {QStringLiteral("LessonTypeName.LINE_NAVIGATION_TEST"), {{Qt::Key_Down}}},
        {QStringLiteral("LessonTypeName.WORD_EDITING_TEST"), {{Qt::Key_Backspace}}},
        {QStringLiteral("LessonTypeName.WORD_NAVIGATION_TEST"), {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}}},
    };
    return tests;
}

// From the welcome screen of the first of these sub-lessons: each opened with Enter, answered,
// and left when its last answer has been judged.
void answerTheTests(FirstRun& run, const std::vector<TestAnswers>& tests)
{
    for (const auto& [route, answers] : tests) {
        run.let(8000);
        run.press(Qt::Key_Return);
        ASSERT_TRUE(reachRoute(run, route));
        run.let(10000);
        for (const auto& keys : answers) {
            for (const Qt::Key key : keys) {
                run.press(key);
                run.let(400);
            }
            run.press(Qt::Key_Return);
            run.let(8000);
        }
        ASSERT_TRUE(run.letUntil([&, route = route] { return run.route() != route; }, 20000)) << route.toStdString();
    }
}

// The grade in English, at whatever rate the speech service was left at.
int scoreSentences(FirstRun& run, const char* grade)
{
    return int(run.fake.transcript.lines()
            .filter(QRegularExpression(QStringLiteral("^say en-US [0-9.]+ \"Test Score : ") + QLatin1String(grade) + u'"'))
            .size());
}

TEST(FirstRun, ALearnerOpensTheTestFromTheTestsListAndTakesItToItsSummary)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // From the first lesson's welcome screen, F11 twice opens the tests list; its second row is the
    // course's master test, which Enter starts.
    openTheListFromTheFirstWelcome(run, LessonListCategory::test);
    if (::testing::Test::HasFatalFailure())
        return;
    run.step(QStringLiteral("tests_list"));
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();

    // Three sub-lessons: a word test, a character test and a sentence test by typing. The word
    // test is answered wrong the first time.
    const auto takeTheTest = [&run](bool wordTestRight) { answerTheTests(run, typingTests(wordTestRight)); };
    const auto summary = [&run] { return qobject_cast<TestSummaryScreen*>(run.navigator().currentScreen()); };
    using enum StarFill;

    // The first attempt: 3 of 5, below the course's average slab of 70.
    takeTheTest(false);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(run.route(), RouteNames::testSummary);
    EXPECT_EQ(Constants::testMarksObtained, 3);
    EXPECT_EQ(Constants::testTotalMarks, 5);
    ASSERT_NE(summary(), nullptr);
    run.let(300);
    run.step(QStringLiteral("test_summary_bad"));
    EXPECT_EQ(summary()->scoreLine(), QStringLiteral("Test Score : Bad"));
    EXPECT_EQ(summary()->stars().stars(), (std::array<StarFill, 5> {full, full, full, empty, empty}));
    EXPECT_EQ(scoreSentences(run, "Bad"), 1);
    // Enter takes the test again from its first sub-lesson, with the marks back at 0.
    run.let(5000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);

    // The second attempt: all right.
    takeTheTest(true);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(run.route(), RouteNames::testSummary);
    EXPECT_EQ(Constants::testMarksObtained, 5);
    EXPECT_EQ(Constants::testTotalMarks, 5);
    ASSERT_NE(summary(), nullptr);
    run.let(300);
    run.step(QStringLiteral("test_summary"));
    EXPECT_EQ(summary()->scoreLine(), QStringLiteral("Test Score : Good"));
    EXPECT_EQ(summary()->stars().stars(), (std::array<StarFill, 5> {full, full, full, full, full}));
    EXPECT_EQ(scoreSentences(run, "Good"), 1);
    // The sample course has no side sound and no message for a Good test: both are logged as missing.
    run.let(5000);
    EXPECT_EQ(scoreSentences(run, "Good"), 1);
    // F2: the grade again.
    run.press(Qt::Key_F2);
    run.let(100);
    EXPECT_EQ(scoreSentences(run, "Good"), 2);
    // The passed test lesson is stored as completed, on this computer only for now.
    const auto completed = [&run] {
        int rows = 0;
        for (const auto& row : run.services.database().getProgressOfCurrentUser())
            rows += row.lesson_id == QStringLiteral("1009") && row.lesson_completed == 1 ? 1 : 0;
        return rows;
    };
    EXPECT_EQ(completed(), 1);

    // Lesson 9 is the course's master test: Enter offers the certificate, and Enter on the offer
    // downloads it into the downloads folder under the learner's name and the kind of certificate.
    const QString certificate = run.fake.platform.folders->downloads() + QStringLiteral("/Asha - Master Test Certificate.pdf");
    const qsizetype uploadsBefore = run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).size();
    run.let(5000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 1000));
    EXPECT_EQ(run.dialog()->objectName(), QStringLiteral("ConfirmationDialog"));
    run.step(QStringLiteral("certificate_offer"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.waitFor([&] { return QFile::exists(certificate); }));
    QFile pdf(certificate);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).size(), uploadsBefore + 1)
        << "the completed row goes to the server before the certificate is asked for";
    EXPECT_TRUE(uploadedProgressOf(run, {QStringLiteral("1191"), QStringLiteral("1192"), QStringLiteral("1193")})
                    .contains(QStringLiteral("1193 completed 1")))
        << uploadedProgressOf(run, {QStringLiteral("1191"), QStringLiteral("1192"), QStringLiteral("1193")}).join(u',').toStdString();
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/generate_certificate")).value(0).query.toString(),
        QStringLiteral("type=master"));
    // The next lesson of the course, the first game, opens.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameScreenName(GameType::character_input); }, 5000))
        << run.route().toStdString();
    EXPECT_EQ(completed(), 1);
    run.step(QStringLiteral("after_the_test"));

    // The logout sends what the server does not have yet: the test's completion went with the
    // certificate and is not sent a second time.
    const QObject context;
    const auto loggedOut = awaitResult<APIResponse>([&](auto done) { run.services.useCases().logoutUser.call(&context, done); });
    ASSERT_TRUE(loggedOut && loggedOut->isSuccess());
    const QStringList uploaded = uploadedProgressOf(run, {QStringLiteral("1193")});
    EXPECT_EQ(uploaded.count(QStringLiteral("1193 completed 1")), 1) << uploaded.join(u',').toStdString();
}

// A test left after its first sub-lesson and opened again from the lesson list starts again from
// its first sub-lesson: the summary grades the whole test, never the part taken after the return.
TEST(FirstRun, ATestOpenedAgainAfterLeavingItHalfWayStartsFromItsFirstSubLesson)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The fifth row: the master test. Its word test is answered, then the learner leaves.
    openLessonAt(run, 4);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(currentSubLesson(), QStringLiteral("1191"));
    const std::vector<TestAnswers> tests = typingTests(true);
    answerTheTests(run, {tests.front()});
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(reachRoute(run, LessonListController::welcomeRouteName, 1000));
    ASSERT_EQ(currentSubLesson(), QStringLiteral("1192"));
    run.let(8000);
    run.press(Qt::Key_F4);
    run.let(300);
    run.press(Qt::Key_F4);
    ASSERT_TRUE(reachRoute(run, RouteNames::lessonList, 3000));
    run.let(3000);
    // Back on the row it left from.
    auto* list = qobject_cast<LessonListScreen*>(run.navigator().currentScreen());
    ASSERT_TRUE(list);
    for (int up = 0; up < 20 && list->rows().currentRow() > 0; ++up)
        run.press(Qt::Key_Up);

    openLessonAt(run, 4);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(currentSubLesson(), QStringLiteral("1191"));
    answerTheTests(run, tests);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(reachRoute(run, RouteNames::testSummary, 1000));
    EXPECT_EQ(Constants::testMarksObtained, 5);
    EXPECT_EQ(Constants::testTotalMarks, 5);
}

TEST(FirstRun, ALearnerTakesTheEditingAndNavigationTestsToTheirSummary)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The fourth row: the editing and navigation tests, a test lesson before the master test.
    openLessonAt(run, 3);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(currentSubLesson(), QStringLiteral("1194"));
    answerTheTests(run, editingAndNavigationTests());
    if (::testing::Test::HasFatalFailure())
        return;

    // Six right answers of six: Good.
    ASSERT_TRUE(reachRoute(run, RouteNames::testSummary, 1000));
    EXPECT_EQ(Constants::testMarksObtained, 6);
    EXPECT_EQ(Constants::testTotalMarks, 6);
    run.let(300);
    run.step(QStringLiteral("editing_test_summary"));
    auto* summary = qobject_cast<TestSummaryScreen*>(run.navigator().currentScreen());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->scoreLine(), QStringLiteral("Test Score : Good"));
    EXPECT_EQ(scoreSentences(run, "Good"), 1);

    // Each test sub-lesson is saved as done; the last one completes the lesson.
    const QStringList subLessons {QStringLiteral("1194"), QStringLiteral("1195"), QStringLiteral("1196"), QStringLiteral("1197"),
        QStringLiteral("1198"), QStringLiteral("1199")};
    QStringList expected;
    for (const QString& id : subLessons)
        expected << id + (id == subLessons.last() ? QStringLiteral(" completed 1") : QStringLiteral(" completed 0"));
    EXPECT_EQ(progressOf(run, subLessons), expected);

    // Not a certificate test: Enter goes on to the next lesson, the master test, with no offer, and
    // the rows stay on this computer until the next upload.
    run.let(5000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return currentSubLesson() == QStringLiteral("1191"); }, 5000)) << run.route().toStdString();
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
    EXPECT_EQ(run.dialog(), nullptr);
    EXPECT_EQ(uploadedProgressOf(run, subLessons), QStringList());
    EXPECT_EQ(progressOf(run, subLessons), expected);
}

} // namespace
