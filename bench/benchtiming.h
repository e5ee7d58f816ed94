#pragma once
// The timing of the line-chart benchmarks: the median of the thread's own processor time.

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

// The thread's own processor time: on a shared machine the wall clock also counts other programs.
inline double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The middle value of a run of timings.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double medianMs(int repeats, const std::function<void()>& work) {
    std::vector<double> ms;
    work(); // warm the page cache and the statement cache once
    for (int i = 0; i < repeats; ++i) {
        const double start = threadMs();
        work();
        ms.push_back(threadMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
