// What the benchmarks measure with: the median of a set of figures and the processor time the
// whole process has used. Plain C++ and POSIX, no Qt.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace melodrix::bench {

// The middle figure (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// User plus system time of the whole process, every thread, in seconds.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace melodrix::bench
