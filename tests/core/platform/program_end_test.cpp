#include "core/platform/program_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Once a thread could not be joined, the end of main ends the process at once with main's exit
// code, after what the C streams hold has been written; without one it returns and the teardown
// goes on. Death tests run in a process of their own ("threadsafe": the test binary started again).
TEST(ProgramEnd, EndsTheProcessWithMainsExitCodeOnlyWhenAThreadWasLeftRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Held in the stream's buffer until it is flushed.
            std::setvbuf(stderr, nullptr, _IOFBF, 4096);
            ProgramEnd end;
            ProgramEnd::noteThreadLeftRunning();
            std::fputs("the last log line", stderr);
            end.exitCode(3);
        },
        ::testing::ExitedWithCode(3), "the last log line");
    EXPECT_EXIT(
        {
            {
                ProgramEnd end;
                end.exitCode(3);
            }
            std::fputs("the teardown goes on", stderr);
            std::fflush(stderr);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "the teardown goes on");
}
