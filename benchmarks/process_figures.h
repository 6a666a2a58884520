#pragma once

#include <QStringList>
#include <QtGlobal>

#include <vector>

// Figures of the benchmark's own process and of its runs, shared by the benchmarks.
namespace process_figures {

// A kB figure of /proc/self/status ("VmHWM", "VmRSS"); -1 when it cannot be read.
qint64 statusKb(const char* field);
// The median of the runs' figures; 0 of none.
double median(std::vector<double> values);

// "[--runs N] [scale…]" of a benchmark's arguments: the runs (3 when not given) and the course
// scales (the defaults when none is given).
struct RunsAndScales {
    int runs = 3;
    std::vector<int> scales;
};
RunsAndScales runsAndScales(QStringList arguments, std::vector<int> defaultScales);

} // namespace process_figures
