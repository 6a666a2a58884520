/*
 * Checks that the shared input flags are cleared when their holder is destroyed, but only while
 * that holder still owns them.
 */
#include "core/util/input_flags.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(InputFlags, AHolderThatGoesClearsOnlyWhatItStillHolds)
{
    // The flags are static and would otherwise carry over from earlier tests.
    InputFlags::reset();
    {
        InputFlags::Holder lesson;
        lesson.blockKeyboard();
        lesson.startEvaluation();
        EXPECT_TRUE(InputFlags::isKeyboardBlocked());
        EXPECT_TRUE(InputFlags::isEvaluationRunning());
    }
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());

    InputFlags::Holder next;
    {
        InputFlags::Holder earlier;
        earlier.blockKeyboard();
        // The next screen blocks too: the block is now the next screen's.
        next.blockKeyboard();
    }
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    {
        // Its evaluation is ended and then started again by `next`, so destroying this holder must
        // leave the flag set.
        InputFlags::Holder cleared;
        cleared.startEvaluation();
        InputFlags::endEvaluation();
        next.startEvaluation();
    }
    EXPECT_TRUE(InputFlags::isEvaluationRunning());
    InputFlags::reset();
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
}

} // namespace
