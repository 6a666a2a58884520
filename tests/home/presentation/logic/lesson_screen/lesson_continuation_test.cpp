/*
 * Drives LessonContinuation by hand: each test sets a wait, moves the fake scheduler's clock or
 * ends a sound itself, and counts how often the next step ran. Delays, instructions, other sounds
 * and dialogs go through the same few events: replacement, a cut sound, a cover over the screen, a
 * drop, the end of the object. The step comes from count(), and TestSound keeps the end callback
 * it was handed, so a test can call it late, twice or not at all.
 */
#include "home/presentation/logic/lesson_screen/lesson_continuation.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A sound of the test: started when asked, ended by the test.
struct TestSound {
    int starts = 0;
    LessonContinuation::Step ended;

    LessonContinuation::Sound sound()
    {
        return [this](const LessonContinuation::Step& end) {
            ++starts;
            ended = end;
        };
    }
    void end()
    {
        // The stored end is emptied before it is called, so a step that starts this sound again
        // keeps its new end, and a second end() does nothing.
        if (const auto step = std::exchange(ended, {}))
            step();
    }
};

class LessonContinuationTest : public ::testing::Test {
protected:
    LessonContinuation::Step count() { return [this] { ++ran; }; }

    // Declared before the continuation, so the fake platform is built first and destroyed after
    // it.
    FakePlatform fake;
    LessonContinuation continuation;
    int ran = 0;
    TestSound sound;
};

TEST_F(LessonContinuationTest, eachWaitLeadsOnOnceAndANewWaitReplacesTheOneBefore)
{
    continuation.after(WaitPoint::instructionsDue, 300, count());
    fake.scheduler.advance(299);
    EXPECT_EQ(ran, 0);
    fake.scheduler.advance(1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(continuation.waitingFor().has_value());

    continuation.afterInstruction(WaitPoint::taskInstruction, sound.sound(), count());
    EXPECT_EQ(continuation.waitingFor(), WaitPoint::taskInstruction);
    // Copied out, because the next wait starts the same TestSound and overwrites its stored end.
    const LessonContinuation::Step endOfTheFirst = sound.ended;
    continuation.afterSound(WaitPoint::successMessage, sound.sound(), count());
    endOfTheFirst();
    EXPECT_EQ(ran, 1) << "the end of a replaced wait leads nowhere";
    sound.end();
    EXPECT_EQ(ran, 2);

    const LessonContinuation::Step closed = continuation.await(WaitPoint::rightDialog, count());
    closed();
    closed();
    EXPECT_EQ(ran, 3) << "once";
}

TEST_F(LessonContinuationTest, aCutInstructionWaitsForItsReplayAndNothingElse)
{
    continuation.afterInstruction(WaitPoint::taskInstruction, sound.sound(), count());
    // A key cut it: its sound never reports an end.
    sound.ended = {};
    fake.scheduler.advance(60'000);
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(continuation.replayInstruction());
    // One start from the wait and one from the replay, which also hands over a fresh end to lead
    // on with.
    EXPECT_EQ(sound.starts, 2);
    sound.end();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(continuation.replayInstruction()) << "nothing waited for";

    continuation.after(WaitPoint::feedbackDue, 1000, count());
    EXPECT_FALSE(continuation.replayInstruction()) << "only an instruction is played again";
}

TEST_F(LessonContinuationTest, aCoveredScreenKeepsWhatItWaitedForAndGoesOnWhenItIsBack)
{
    struct Case {
        const char* name;
        // After 500 ms in view and 60 s covered, the delay of 1000 ms is over at once on return,
        // an instruction starts a second time and waits for its end, another sound counts as
        // ended, and a dialog still waits for its closing.
        std::function<void()> wait;
        int startsAfterResume;
        int ranAfterResume;
    };
    const std::vector<Case> cases {
        // The rest of the delay is not waited for again.
        {"a delay", [&] { continuation.after(WaitPoint::keyboardAfterNotice, 1000, count()); }, 0, 1},
        {"an instruction", [&] { continuation.afterInstruction(WaitPoint::subTaskInstruction, sound.sound(), count()); }, 2, 0},
        {"a sound that carries the screen on", [&] { continuation.afterSound(WaitPoint::successMessage, sound.sound(), count()); },
            1, 1},
        {"a dialog", [&] { (void)continuation.await(WaitPoint::wrongDialog, count()); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran = 0;
        sound = {};
        c.wait();
        fake.scheduler.advance(500);
        continuation.suspend();
        // Stands for the cover cutting the sound: no end will be reported.
        sound.ended = {};
        fake.scheduler.advance(60'000);
        EXPECT_EQ(ran, 0) << "nothing goes on behind the cover";
        continuation.resume();
        EXPECT_EQ(sound.starts, c.startsAfterResume);
        EXPECT_EQ(ran, c.ranAfterResume);
        // The instruction and the dialog are still waited for here and would reach into the next
        // row.
        continuation.drop();
    }

    // A wait set while covered starts only at the return.
    ran = 0;
    sound = {};
    continuation.suspend();
    continuation.afterInstruction(WaitPoint::taskInstruction, sound.sound(), count());
    EXPECT_EQ(sound.starts, 0);
    continuation.resume();
    EXPECT_EQ(sound.starts, 1);
    // An end that came while covered leads on at the return.
    continuation.suspend();
    sound.end();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(continuation.resume(), WaitPoint::taskInstruction);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(continuation.resume(), std::nullopt) << "nothing was waited for";
}

// Unlike resume(), wake() does not replay the instruction, so the starts stay at 1. The delay
// begins anew: the 600 ms before the cover do not count, and the step runs 1000 ms after wake().
TEST_F(LessonContinuationTest, aKeyBeforeTheScreenGoesOnLeavesTheInstructionCutAndStartsADelayAgain)
{
    continuation.afterInstruction(WaitPoint::taskInstruction, sound.sound(), count());
    continuation.suspend();
    continuation.wake();
    EXPECT_EQ(sound.starts, 1);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(continuation.replayInstruction());

    continuation.after(WaitPoint::keyboardAfterNotice, 1000, count());
    fake.scheduler.advance(600);
    continuation.suspend();
    fake.scheduler.advance(5000);
    continuation.wake();
    fake.scheduler.advance(999);
    EXPECT_EQ(ran, 0);
    fake.scheduler.advance(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(LessonContinuationTest, nothingGoesOnAfterADropOrOnceTheContinuationIsGone)
{
    continuation.after(WaitPoint::positionGuidanceDue, 4000, count());
    continuation.drop();
    fake.scheduler.advance(10'000);
    EXPECT_EQ(ran, 0);

    // Both callbacks outlive the continuation that made them; calling them afterwards must run no
    // step.
    LessonContinuation::Step closed;
    {
        LessonContinuation gone;
        closed = gone.await(WaitPoint::wrongDialog, count());
        gone.afterInstruction(WaitPoint::taskInstruction, sound.sound(), count());
    }
    closed();
    sound.end();
    EXPECT_EQ(ran, 0);
}

} // namespace
