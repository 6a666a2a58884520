// The acquaintance lessons and the help lesson, from the lesson list through their welcome screens.
// Driven by keys only.

#include "end_to_end/tour.h"

namespace {

TEST(FirstRun, ALearnerMeetsTheKeysInTheAcquaintancesAndTheHelpLessonByKeyboardAlone)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The third lesson: its first sub-lesson is the character acquaintance.
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();
    run.let(8000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.CHARACTER_ACQUAINTANCE"); }, 5000))
        << run.route().toStdString();
    run.let(10000);
    run.step(QStringLiteral("character_acquaintance"));
    auto* characters = qobject_cast<CharacterAcquaintance*>(run.navigator().currentScreen());
    ASSERT_NE(characters, nullptr);
    // क is the k key of the InScript keyboard: drawn as that key and the hand that presses it.
    EXPECT_EQ(characters->pictures(), QStringList({QStringLiteral("Clipart: k"), QStringLiteral("Handgesture: k")}));

    // क (k), Enter, then any key of the home row (j).
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_Return, Qt::Key_J}) {
        run.press(key);
        run.let(2500);
        if (key == Qt::Key_Return)
            run.step(QStringLiteral("character_acquaintance_enter"));
        run.let(12000);
    }
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));

    // The editing and navigation acquaintances and the help lesson follow, each opened by Enter on
    // its welcome screen; their screens show the instructions only.
    struct Answers {
        QString route;
        QString instruction;
        std::vector<std::vector<Qt::Key>> keys;
    };
    const Answers lessons[] = {
        {QStringLiteral("LessonTypeName.CHARACTER_EDITING_ACQUAINTANCE"), QStringLiteral("Backspace दाबा"),
            {{Qt::Key_Backspace}, {Qt::Key_Left}}},
        {QStringLiteral("LessonTypeName.CHARACTER_NAVIGATION_ACQUAINTANCE"), QString::fromUtf8("उजवा बाण दाबा"),
            {{Qt::Key_Right}, {Qt::Key_Left}}},
        {QStringLiteral("LessonTypeName.NAVIGATION_ACQUAINTANCE"), QStringLiteral("Tab दाबा"), {{Qt::Key_Tab}, {Qt::Key_Down}}},
        {QStringLiteral("LessonTypeName.WORD_NAVIGATION_ACQUAINTANCE"), QStringLiteral("Control दाबा"),
            {{Qt::Key_Control}, {Qt::Key_Right}}},
        // F1 once, then F4 twice.
        {QStringLiteral("LessonTypeName.HELP"), QString::fromUtf8("F1 एकदा दाबा"), {{Qt::Key_F1}, {Qt::Key_F4, Qt::Key_F4}}},
    };
    for (const Answers& lesson : lessons) {
        SCOPED_TRACE(lesson.route.toStdString());
        ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 30000))
            << run.route().toStdString();
        run.let(8000);
        run.press(Qt::Key_Return);
        ASSERT_TRUE(run.letUntil([&] { return run.route() == lesson.route; }, 5000)) << run.route().toStdString();
        run.let(10000);
        auto* screen = qobject_cast<LessonScreenFrame*>(run.navigator().currentScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->bodyTexts().contains(lesson.instruction)) << screen->bodyTexts().join(u'|').toStdString();
        run.step(lesson.route.section(u'.', 1).toLower());
        for (const auto& presses : lesson.keys) {
            for (const Qt::Key key : presses) {
                run.press(key);
                run.let(300);
            }
            run.let(12000);
        }
    }
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")))
        << run.fake.transcript.lines().join(u'\n').toStdString();

    // The key acquaintance follows by itself from its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE"); }, 30000))
        << run.route().toStdString();
    run.let(10000);
    auto* keys = qobject_cast<KeyAcquaintance*>(run.navigator().currentScreen());
    ASSERT_NE(keys, nullptr);
    run.press(Qt::Key_Escape);
    run.let(300);
    run.step(QStringLiteral("key_acquaintance_escape"));
    EXPECT_EQ(keys->drawnKey(), QStringLiteral("SpecialKey: \u00C9"));
    run.let(12000);

    // The free step: keys are named until Enter is pressed twice.
    run.press(Qt::Key_Q);
    run.let(2000);
    EXPECT_EQ(keys->drawnKey(), QStringLiteral("Orientation: q"));
    run.step(QStringLiteral("key_acquaintance_free"));
    run.press(Qt::Key_Return);
    run.let(300);
    run.press(Qt::Key_Return);
    // The lesson is done: the next lesson (the editing and navigation tests) opens at its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return Constants::subLessonList.value(0).serverId == QStringLiteral("1194"); }, 20000))
        << run.route().toStdString();
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
    EXPECT_EQ(progressOf(run, {QStringLiteral("1131"), QStringLiteral("1132"), QStringLiteral("1133"), QStringLiteral("1134"),
                  QStringLiteral("1135"), QStringLiteral("1136"), QStringLiteral("1137")}),
        QStringList({QStringLiteral("1131 completed 0"), QStringLiteral("1132 completed 1"), QStringLiteral("1133 completed 0"),
            QStringLiteral("1134 completed 0"), QStringLiteral("1135 completed 0"), QStringLiteral("1136 completed 0"),
            QStringLiteral("1137 completed 0")}));
    EXPECT_EQ(run.fake.transcript.lines().count(QStringLiteral("dialog right")), 4 + 10);
}

TEST(FirstRun, ALearnerAnswersTheHelpLessonWithTheHelpKeysThemselves)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The third lesson, skipped with Shift+F2 up to its help sub-lesson.
    openLessonAt(run, 2);
    if (::testing::Test::HasFatalFailure())
        return;
    skipToTheSubLesson(run, QStringLiteral("1137"));
    if (::testing::Test::HasFatalFailure())
        return;
    startFromTheWelcome(run, QStringLiteral("LessonTypeName.HELP"));
    if (::testing::Test::HasFatalFailure())
        return;

    // F1 pressed once and F4 pressed twice are the answers here: neither opens the help keys nor
    // leaves the lesson.
    for (const auto& presses : {std::vector {Qt::Key_F1}, std::vector {Qt::Key_F4, Qt::Key_F4}}) {
        for (const Qt::Key key : presses) {
            run.press(key);
            run.let(300);
        }
        run.let(12000);
    }
    EXPECT_EQ(run.fake.transcript.lines().count(QStringLiteral("dialog right")), 2);
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("push KeyStrokesScreen")));

    // The help sub-lesson is done; the key acquaintance, the lesson's last sub-lesson, follows by
    // itself from its welcome screen.
    ASSERT_TRUE(reachRoute(run, QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE"), 30000));
    EXPECT_EQ(currentSubLesson(), QStringLiteral("1132"));
    EXPECT_EQ(progressOf(run, {QStringLiteral("1136"), QStringLiteral("1137"), QStringLiteral("1132")}),
        QStringList({QStringLiteral("1132 in_progress 0"), QStringLiteral("1136 completed 0"), QStringLiteral("1137 completed 0")}));
}

} // namespace
