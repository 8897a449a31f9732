#pragma once
// CPU time of the calling thread in milliseconds: the machine may be busy
// with other work, and a benchmark and its baseline run on one thread.
#include <ctime>

namespace bench {
struct CpuTimer {
    double start = now();
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    double elapsed() const { return now() - start; }
};
}  // namespace bench
