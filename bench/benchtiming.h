#pragma once
// The timing of the benchmarks: the thread's own processor time (the machine is shared), the wall
// clock beside it where the work waits on more than this thread, and their medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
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

// The thread's processor time and the wall clock of one stretch of work, read together.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        wall_ = std::chrono::steady_clock::now();
        cpu_ = threadMs();
    }
    double cpuMs() const { return threadMs() - cpu_; }
    double wallMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count();
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_ = 0;
};

// The times of one kind of work, a pair each time it ran: a run of `steps` equal steps counts as
// one of them, divided.
struct Timings {
    std::vector<double> cpu, wall;
    void add(const Stopwatch& watch, int steps = 1) {
        cpu.push_back(watch.cpuMs() / steps);
        wall.push_back(watch.wallMs() / steps);
    }
    // "processor 1.234 ms, wall 1.456 ms": the medians.
    std::string medians() const {
        if (cpu.empty())
            return "not measured";
        char text[96];
        std::snprintf(text, sizeof text, "processor %.3f ms, wall %.3f ms", Median(cpu), Median(wall));
        return text;
    }
};
