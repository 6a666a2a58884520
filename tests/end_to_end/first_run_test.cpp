// The first run and the practice lessons: a new learner signs up, gets the course and works the
// character practice; the word practice and its variants follow. Driven by keys only.

#include "end_to_end/tour.h"

namespace {

TEST(FirstRun, ANewLearnerSignsUpGetsTheCourseAndFinishesTheFirstCharacterPractice)
{
    FirstRun run;
    // Sign-up, the course language, then the content refresh: lessons, reference data and the media
    // archive of the chosen course.
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;
    run.step(QStringLiteral("lesson_list"));
    EXPECT_EQ(lessonRows(run), 10);
    for (const QString& path : {QStringLiteral("/api/v2/dictionary/lessons"), QStringLiteral("/api/v2/dictionary/other_master"),
             QStringLiteral("/api/v2/generate_zip_content"), QStringLiteral("/media/MR.zip")})
        EXPECT_EQ(run.http.requestsTo(path).size(), 1) << path.toStdString();

    // The first lesson opens the welcome to its first sub-lesson; Enter starts the practice.
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString() << " focus " << run.focusPath().toStdString();
    run.let(8000);
    run.step(QStringLiteral("welcome"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"); }, 5000))
        << run.route().toStdString();
    run.let(10000);
    run.step(QStringLiteral("character_practice"));

    // The sub-lesson asks for क, क and त: k, k and l on the InScript keyboard; one wrong key first.
    run.press(Qt::Key_J);
    run.let(1300);
    run.step(QStringLiteral("wrong_answer"));
    EXPECT_TRUE(run.fake.transcript.contains(QString::fromUtf8("say hi-IN 0.5 \"चुकले, पुन्हा प्रयत्न करा\"")))
        << "the course's warning message";
    run.let(6000);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_K, Qt::Key_L}) {
        run.press(key);
        run.let(1300);
        if (key == Qt::Key_L)
            run.step(QStringLiteral("right_answer"));
        run.let(12000);
    }
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 20000))
        << run.route().toStdString();
    run.let(3000);
    run.step(QStringLiteral("next_welcome"));

    // The finished sub-lesson is stored as completed; the next one has just been started.
    QStringList progress;
    for (const UserProgressTableData& row : run.services.database().getProgressOfCurrentUser())
        progress << row.lesson_id + u'/' + row.sublesson_id + u' ' + row.status + u' ' + row.language.toUpper();
    progress.sort();
    EXPECT_EQ(progress, (QStringList {QStringLiteral("1001/1101 completed MR"), QStringLiteral("1001/1102 in_progress MR")}));
    // The next welcome speaks the next sub-lesson's instruction.
    EXPECT_TRUE(run.fake.transcript.lines().contains(QString::fromUtf8("say hi-IN 0.5 \"आता र आणि च टाईप करा.\"")))
        << run.fake.transcript.lines().join(u'\n').toStdString();
}


TEST(FirstRun, ALearnerSkipsToTheWordPracticeAndFinishesItByKeyboardAlone)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The second lesson, the practice types: its first sub-lessons are skipped with Shift+F2 on
    // their welcome screens, up to the word practice.
    openLessonAt(run, 1);
    if (::testing::Test::HasFatalFailure())
        return;
    skipToTheSubLesson(run, QStringLiteral("1116"));
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(Constants::currentSubLessonIndex, 5) << "five sub-lessons skipped";
    // A skipped sub-lesson is saved as done, without completing the lesson.
    EXPECT_EQ(progressOf(run, {QStringLiteral("1111"), QStringLiteral("1115"), QStringLiteral("1116")}),
        QStringList({QStringLiteral("1111 completed 0"), QStringLiteral("1115 completed 0"), QStringLiteral("1116 in_progress 0")}));
    run.let(8000);
    run.step(QStringLiteral("word_practice_welcome"));
    startFromTheWelcome(run, QStringLiteral("LessonTypeName.WORD_PRACTICE"));
    if (::testing::Test::HasFatalFailure())
        return;

    // कत and तक: k and l on the InScript keyboard, each word closed by Enter.
    for (const auto& word : {std::vector {Qt::Key_K, Qt::Key_L}, std::vector {Qt::Key_L, Qt::Key_K}}) {
        for (const Qt::Key key : word) {
            run.press(key);
            run.let(300);
        }
        run.press(Qt::Key_Return);
        run.let(1300);
        run.step(QStringLiteral("word_answered"));
        run.let(12000);
    }
    EXPECT_TRUE(run.fake.transcript.contains(QStringLiteral("dialog right")));
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));
    // The word lesson variants follow: each opens from its welcome screen, and Shift+F2 skips it.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 20000))
        << run.route().toStdString();
    EXPECT_EQ(progressOf(run, {QStringLiteral("1116")}), QStringList {QStringLiteral("1116 completed 0")});
    const char* variants[][2] = {
        {"1117", "LessonTypeName.WORD_PRACTICE_REINFORCEMENT"},
        {"1118", "LessonTypeName.WORD_PRACTICE_WITH_STEPS"},
        {"1119", "LessonTypeName.WORD_EDITING_PRACTICE"},
        {"1120", "LessonTypeName.WORD_NAVIGATION_PRACTICE"},
        {"1121", "LessonTypeName.SENTENCE_PRACTICE"},
    };
    for (const auto& variant : variants) {
        const QString subLessonId = QLatin1String(variant[0]);
        const QString route = QLatin1String(variant[1]);
        ASSERT_EQ(currentSubLesson(), subLessonId);
        startFromTheWelcome(run, route);
        if (::testing::Test::HasFatalFailure())
            return;
        run.press(Qt::Key_F2, Qt::ShiftModifier);
        run.let(1000);
    }
    // The last sub-lesson of the lesson: the lesson is stored as completed, and the next lesson (the
    // acquaintances) opens at its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return Constants::subLessonList.value(0).serverId == QStringLiteral("1131"); }, 20000))
        << run.route().toStdString();
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
    EXPECT_EQ(progressOf(run, {QStringLiteral("1121")}), QStringList {QStringLiteral("1121 completed 1")});
}


} // namespace
