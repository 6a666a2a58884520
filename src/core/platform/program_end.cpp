#include "core/platform/program_end.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> threadsLeft {0};

} // namespace

ProgramEnd::~ProgramEnd()
{
    if (threadsLeftRunning() == 0)
        return;
    // The standard streams only: flushing every stream would wait for good on one that a stuck
    // thread holds (the speech daemon's client reads its socket through a stream).
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code_);
}

int ProgramEnd::exitCode(int code)
{
    code_ = code;
    return code;
}

void ProgramEnd::noteThreadLeftRunning() { ++threadsLeft; }

int ProgramEnd::threadsLeftRunning() { return threadsLeft.load(); }
