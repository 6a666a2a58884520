#pragma once

// How the process ends when one of its threads could not be joined: a thread stuck in a call that
// may never return (the speech daemon's client library waiting for a daemon that hangs). Left to
// run, it would be inside those libraries while the static destruction after main (and the
// application object's own) tears them down, and crash the end of the program. So once main's
// other objects are gone, everything of the program having been saved as they went (the database,
// the preferences), the process ends at once with main's exit code: std::_Exit, after the standard
// streams are flushed, skipping the rest of the teardown. Nothing is left to it: the log is
// written unbuffered, and no object of the program's saves anything at static destruction.
//
// Made in main right after the application object, so that it goes after everything else of
// main and before the application object.
class ProgramEnd {
public:
    ProgramEnd() = default;
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // The exit code main returns, which the end passes on; returns it.
    int exitCode(int code);

    // Said by whoever leaves a thread that could not be joined; from any thread.
    static void noteThreadLeftRunning();
    // How many were left so far.
    static int threadsLeftRunning();

private:
    int code_ = 0;
};
