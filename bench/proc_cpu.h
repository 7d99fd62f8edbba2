// The CPU a process or a thread has had so far, in seconds, from /proc: what the benchmarks
// measure their costs by; and the local X server, whose work for a window is part of its cost.
#pragma once
#include <dirent.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The threads of a process alive now: the scheduler's run time in nanoseconds, summed over
// /proc/PID/task/*/schedstat, in seconds (a thread that ends between two readings takes its share
// with it: read around a stretch in which the threads live). 0 where it cannot be read.
inline double tasks_cpu(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    unsigned long long total = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        if (std::FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) total += ns;
            std::fclose(f);
        }
    }
    ::closedir(d);
    return static_cast<double>(total) * 1e-9;
}

// The local X server in $DISPLAY (":N"): its process, asked of the socket it listens on; -1 when
// there is none to be found (no DISPLAY, a remote one, a server in another namespace).
inline pid_t x_server_pid() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') return -1;
    const std::string number(display + 1, std::strcspn(display + 1, "."));
    const std::string path = "/tmp/.X11-unix/X" + number;
    for (const bool abstract : {true, false}) {  // Linux servers listen on both
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        ucred cred{};
        socklen_t n = sizeof cred;
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.pid > 0;
        ::close(fd);
        if (ok) return cred.pid;
    }
    return -1;
}

}  // namespace zk::bench
