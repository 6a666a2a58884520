// Start to first frame: starts the program and a bare Qt Widgets window by turns, each with
// KORUMBELA_FIRST_FRAME_STAMP=1, and takes the time from just before the process is spawned to
// the "first frame" stamp it prints (both on the steady clock, CLOCK_MONOTONIC). The first run of
// each is a warm-up and not counted. Needs an X display (scripts/benchmark start provides one).
//
//   start_benchmark RUNS BARE_WINDOW PROGRAM [PROGRAM ARGUMENTS...]
//
// "@fresh" among the program's arguments becomes a new empty folder for each run.

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int runLimitMs = 60'000;

// Milliseconds from the spawn to the stamp, or nothing when the run printed none.
std::optional<double> timeOneStart(std::vector<std::string> arguments)
{
    // These pointers refer to the strings in `arguments`, which is taken by value so that they are
    // writable and outlive the spawn. The list must not change after this point.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added, so the write end has to be copied
    // to stdout before both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    // Read before the spawn, so the cost of creating the process is part of the result.
    const auto spawned = std::chrono::steady_clock::now();
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read would never report end of file after the
    // child exits.
    close(out[1]);
    // posix_spawn returns the error number itself, so errno is not consulted. No child exists
    // here, and there is nothing to wait for.
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(error));
        close(out[0]);
        return std::nullopt;
    }

    std::string printed;
    const auto deadline = spawned + std::chrono::milliseconds(runLimitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "%s drew no frame within %d ms\n", argv[0], runLimitMs);
            kill(child, SIGKILL);
            break;
        }
        pollfd wait {out[0], POLLIN, 0};
        if (poll(&wait, 1, int(left.count())) < 0 && errno != EINTR)
            break;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Output is gathered until end of file and searched afterwards, since the stamp may be
        // split between two reads.
        printed.append(buffer, std::size_t(got));
    }
    close(out[0]);
    int status = 0;
    // Reaps the child so that no zombie is left between runs. Its exit status plays no part in the
    // result.
    waitpid(child, &status, 0);

    const std::string marker = "first frame ";
    const std::size_t at = printed.find(marker);
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s printed no first-frame stamp\n", argv[0]);
        return std::nullopt;
    }
    // Parsing stops at the first character that is not a digit. The stamp is in nanoseconds: a
    // spawn at 5,000,000,000 and a stamp of 5,120,500,000 give 120.5 ms.
    const long long stampNs = std::strtoll(printed.c_str() + at + marker.size(), nullptr, 10);
    const long long spawnedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(spawned.time_since_epoch()).count();
    return double(stampNs - spawnedNs) / 1e6;
}

// All in milliseconds and picked from the same sorted samples, so min <= median <= p95.
struct Figures {
    double median;
    double p95;
    double min;
};

// Needs at least one sample: with none, size() - 1 would wrap round and at() would throw. main
// provides this by counting one run or more.
Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // Picks an actual sample without interpolating. With 10 samples the median is index 5, the
    // sixth smallest, and p95 is index 9, the largest. The cap keeps q = 1 inside the list.
    const auto at = [&](double q) { return samples.at(std::min(samples.size() - 1, std::size_t(q * double(samples.size())))); };
    return {at(0.5), at(0.95), samples.front()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS BARE_WINDOW PROGRAM [PROGRAM ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is not a number, which becomes a single counted run.
    const int runs = std::max(1, std::atoi(argv[1]));
    // Both programs inherit this through environ.
    setenv("KORUMBELA_FIRST_FRAME_STAMP", "1", 1);

    std::vector<double> bare;
    std::vector<double> program;
    // Run 0 is the warm-up, so RUNS = 10 starts each program 11 times.
    for (int run = 0; run <= runs; ++run) {
        const std::optional<double> bareMs = timeOneStart({argv[2]});

        // Lives until the end of this iteration, so the folders exist while the program runs and
        // are deleted before the next run. Two "@fresh" arguments get two different folders.
        std::vector<std::unique_ptr<QTemporaryDir>> folders;
        std::vector<std::string> arguments;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "@fresh") == 0) {
                folders.push_back(std::make_unique<QTemporaryDir>());
                arguments.push_back(QDir::toNativeSeparators(folders.back()->path()).toStdString());
            } else {
                arguments.emplace_back(argv[i]);
            }
        }
        const std::optional<double> programMs = timeOneStart(arguments);
        // One failed start ends the benchmark without a summary, so the figures always cover equal
        // numbers of runs of both.
        if (!bareMs || !programMs)
            return 1;
        std::printf("run %2d%s: bare window %7.1f ms, program %7.1f ms\n", run, run == 0 ? " (warm-up)" : "", *bareMs,
            *programMs);
        if (run == 0)
            continue;
        bare.push_back(*bareMs);
        program.push_back(*programMs);
    }
    const Figures b = figuresOf(bare);
    const Figures p = figuresOf(program);
    std::printf("bare window: median %.1f ms, p95 %.1f ms, fastest %.1f ms\n", b.median, b.p95, b.min);
    std::printf("program:     median %.1f ms, p95 %.1f ms, fastest %.1f ms\n", p.median, p.p95, p.min);
    // Above 1 the program is slower: medians of 110 ms and 100 ms give 1.100. The goal is printed
    // for the reader and does not affect the exit status.
    std::printf("ratio of the medians %.3f (goal <= 1.1), of the fastest %.3f\n", p.median / b.median, p.min / b.min);
    return 0;
}
