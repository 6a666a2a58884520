/*
 * Drives DoublePressRecognizer with a fake clock to pin when two releases of one key make a double
 * press and when the delayed single-press step runs instead. A release hands over a key code, a
 * delay and a step; the step waits in the scheduler until its time comes, the next release settles
 * it, or it is cancelled. Time moves only through advance, so the order of advance, reset and
 * keyReleased decides each result.
 */
#include "core/util/double_press_recognizer.h"

#include "core/platform/key_event.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Key codes travel as decimal text. The evaluation delay depends on this text, so F4 waits 2000 ms
// for its step and the letters wait 100 ms.
const QString F4 = QStringLiteral("4294969348");
const QString A = QStringLiteral("97");
const QString B = QStringLiteral("98");

struct Release {
    qint64 atMs; // since the recogniser was made
    QString key;
    // The reset happens at the time of this release, just before it, so the release counts as the
    // first one again.
    bool resetBefore = false;
};

struct Case {
    const char* name;
    qint64 windowMs;
    std::vector<Release> releases;
    std::vector<int> doubleAt;   // indexes of the releases that complete a double press
    QStringList stepsRun;        // single-press steps that ran, in order
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class DoublePressTable : public ::testing::TestWithParam<Case> {};

TEST_P(DoublePressTable, RecognisesDoublePressesAndCancelsTheirSinglePressSteps)
{
    const Case& c = GetParam();
    FakeScheduler scheduler;
    DoublePressRecognizer recognizer(scheduler, c.windowMs);
    // The times in a case are relative to this moment, so the fake clock may start at any value.
    const qint64 start = scheduler.nowMs();
    std::vector<int> doubles;
    QStringList stepsRun;
    for (int i = 0; i < int(c.releases.size()); ++i) {
        const Release& r = c.releases[i];
        // Moves only by the gap to the next release, so the times in a case must not decrease.
        // Steps that fall due in the gap run here: with A at 0 and B at 100, A's step runs before
        // B is released.
        scheduler.advance(start + r.atMs - scheduler.nowMs());
        if (r.resetBefore)
            recognizer.reset();
        const int delay = DoublePressRecognizer::evaluationDelayMsFor(r.key);
        const QString label = r.key + u'@' + QString::number(r.atMs);
        // The label is captured by value because the step can run after this round of the loop has
        // ended.
        const auto result = recognizer.keyReleased(r.key, delay, [&stepsRun, label] { stepsRun << label; });
        if (result) {
            EXPECT_EQ(*result, r.key);
            doubles.push_back(i);
        }
    }
    // Longer than the longest delay of 2000 ms, so a step still waiting after the last release
    // gets its turn before the comparison.
    scheduler.advance(10'000);
    EXPECT_EQ(doubles, c.doubleAt);
    EXPECT_EQ(stepsRun, c.stepsRun);
}

// In the case with releases at 0, 400, 800 and 2200, the last lies 1400 ms after the third but
// 2200 ms after the first. It runs no step, which shows that the third release moved the window.
// With keys rolled, A's step is due at 100 but already runs at B's release at 50.
INSTANTIATE_TEST_SUITE_P(Lessons, DoublePressTable,
    ::testing::Values(
        Case {"Single", 1499, {{0, A}}, {}, {QStringLiteral("97@0")}},
        Case {"DoubleAtTheEdgeOfTheWindow", 1499, {{0, F4}, {1499, F4}}, {1}, {}},
        // The second release's step replaces the first one's, still pending.
        Case {"DoubleJustOutsideTheWindow", 1499, {{0, F4}, {1500, F4}}, {}, {QStringLiteral("4294969348@1500")}},
        Case {"ThreePressesGiveOneDoubleAndNoStep", 1499, {{0, F4}, {400, F4}, {800, F4}}, {1}, {}},
        Case {"ThirdPressMovesTheWindowWithoutDoubling", 1499, {{0, F4}, {400, F4}, {800, F4}, {2200, F4}}, {1}, {}},
        // Keys rolled: the next key's release runs the last one's step first, each for its own key.
        Case {"KeysRolledAreEachSteppedInTheirOrder", 1499, {{0, A}, {50, B}}, {},
            {QStringLiteral("97@0"), QStringLiteral("98@50")}},
        Case {"AStepThatRanBeforeTheNextRelease", 1499, {{0, A}, {100, B}}, {},
            {QStringLiteral("97@0"), QStringLiteral("98@100")}},
        Case {"AnotherKeyBetweenBreaksTheDouble", 1499, {{0, F4}, {100, A}, {200, F4}}, {},
            {QStringLiteral("4294969348@0"), QStringLiteral("97@100"), QStringLiteral("4294969348@200")}},
        Case {"ADoublePressLeavesNoStepForTheNextKey", 1499, {{0, F4}, {300, F4}, {400, A}}, {1}, {QStringLiteral("97@400")}},
        Case {"FirstReleaseAfterResetCannotComplete", 1499, {{0, F4}, {300, F4, true}, {600, F4}}, {2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The window includes its end: 199 ms apart still doubles. At 250 ms the second release replaces
// the first one's pending step, so only the step of 1250 runs.
INSTANTIATE_TEST_SUITE_P(AShortWindow, DoublePressTable,
    ::testing::Values(Case {"F4Pair150msApart", 199, {{1000, F4}, {1150, F4}}, {1}, {}},
        Case {"F4Pair199msApart", 199, {{1000, F4}, {1199, F4}}, {1}, {}},
        Case {"F4Pair250msApart", 199, {{1000, F4}, {1250, F4}}, {}, {QStringLiteral("4294969348@1250")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoublePressRecognizer, DoublePressKeysWaitTwoSecondsForTheirSinglePressStep)
{
    for (int f = 1; f <= 12; ++f) {
        const bool doubleKey = f == 4 || f >= 8;
        EXPECT_EQ(DoublePressRecognizer::evaluationDelayMsFor(QString::number(LogicalKeys::function(f))), doubleKey ? 2000 : 100)
            << "F" << f;
    }
    // The delay goes by the whole code: with an S in front, the F4 code no longer counts as a
    // double-press key.
    EXPECT_EQ(DoublePressRecognizer::evaluationDelayMsFor(QStringLiteral("S4294969348")), 100);
    EXPECT_EQ(DoublePressRecognizer::evaluationDelayMsFor(QStringLiteral("97")), 100);
}

TEST(DoublePressRecognizer, KeepsTheLastTwoKeyCodesAndDisarmsOnADoublePress)
{
    FakeScheduler scheduler;
    DoublePressRecognizer recognizer(scheduler, DoublePressRecognizer::lessonWindowMs);
    scheduler.advance(2000);
    EXPECT_FALSE(recognizer.keyReleased(A));
    EXPECT_EQ(recognizer.previousKeycode(), A) << "the first key is its own previous key";
    EXPECT_EQ(recognizer.currentKeycode(), A);
    EXPECT_TRUE(recognizer.isEvaluationArmed());
    scheduler.advance(10);
    EXPECT_FALSE(recognizer.keyReleased(B));
    EXPECT_EQ(recognizer.previousKeycode(), A);
    EXPECT_EQ(recognizer.currentKeycode(), B);
    // Taken after B's first release, so the later comparison shows that its second release left
    // the time alone.
    const qint64 windowStart = recognizer.lastKeyTimeMs();
    scheduler.advance(10);
    EXPECT_EQ(recognizer.keyReleased(B), B);
    EXPECT_FALSE(recognizer.isEvaluationArmed());
    EXPECT_EQ(recognizer.lastKeyTimeMs(), windowStart) << "a double press does not move the window";
    EXPECT_EQ(recognizer.tapCount(), 2);

    recognizer.reset();
    EXPECT_EQ(recognizer.tapCount(), 0);
    EXPECT_TRUE(recognizer.currentKeycode().isEmpty());
}

} // namespace

namespace {

TEST(DoublePressRecognizer, ACancelledStepNeverRunsAndTheNextReleaseStepsAgain)
{
    FakeScheduler scheduler;
    DoublePressRecognizer recognizer(scheduler, DoublePressRecognizer::lessonWindowMs);
    QStringList stepsRun;
    recognizer.keyReleased(A, 100, [&] { stepsRun << A; });
    // Drops the waiting step only; the recognizer still accepts the next release and schedules its
    // step, as B shows below.
    recognizer.cancelPendingStep();
    scheduler.advance(5000);
    EXPECT_TRUE(stepsRun.isEmpty());
    recognizer.keyReleased(B, 100, [&] { stepsRun << B; });
    scheduler.advance(100);
    EXPECT_EQ(stepsRun, QStringList {B});
}

} // namespace
