// The CPU a process or a thread has had so far, in seconds, from /proc: what the benchmarks
// measure their costs by.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace zk::bench {

// utime + stime from a task's stat file; 0 where it cannot be read.
inline double stat_cpu(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The whole process: every thread's user and system time.
inline double process_cpu() { return stat_cpu("/proc/self/stat"); }

// This thread: the scheduler's count in nanoseconds (schedstat), or its stat's clock ticks where
// that is missing.
inline double thread_cpu() {
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long ns = 0;
        const bool read = std::fscanf(f, "%llu", &ns) == 1;
        std::fclose(f);
        if (read) return static_cast<double>(ns) * 1e-9;
    }
    return stat_cpu("/proc/thread-self/stat");
}

}  // namespace zk::bench
