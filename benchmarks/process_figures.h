#pragma once

#include <QtGlobal>

#include <vector>

// Figures of the benchmark's own process and of its runs, shared by the benchmarks.
namespace process_figures {

// A kB figure of /proc/self/status ("VmHWM", "VmRSS"); -1 when it cannot be read.
qint64 statusKb(const char* field);
// The median of the runs' figures; 0 of none.
double median(std::vector<double> values);

} // namespace process_figures
