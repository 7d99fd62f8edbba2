// Runs the built headless runner as a process of its own, with its standard streams and limits
// set as a hostile caller or a broken system would: what only a whole process shows (a closed or
// full standard output, a memory or file-size limit, a signal) is seen from outside it.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zk::testing {

// The runner, next to this test binary.
inline std::filesystem::path runner_path() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "zun-korba-headless";
}

enum class Stream { captured, closed, dev_full, reader_gone };

struct ProcessSetup {
    Stream out = Stream::captured, err = Stream::captured;
    bool stdin_closed = false;
    rlim_t memory_limit = 0;     // address space, bytes (0: none)
    rlim_t file_size_limit = 0;  // RLIMIT_FSIZE, bytes (0: none)
    double time_limit = 30;      // killed after this many seconds
};

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    bool timed_out = false;
    std::string out, err;
    long peak_kib = 0;  // largest resident size
};

inline ProcessResult run_runner(const std::vector<std::string>& args, const ProcessSetup& setup = {}) {
    ProcessResult r;
    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return r;
    }
    if (setup.out == Stream::reader_gone) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    const std::string path = runner_path().string();
    std::vector<std::string> argv_s = {path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe after fork in a threaded process.
        auto place = [](Stream s, int fd, int pipe_end) {
            switch (s) {
                case Stream::captured:
                case Stream::reader_gone: ::dup2(pipe_end, fd); break;
                case Stream::closed: ::close(fd); break;
                case Stream::dev_full: {
                    const int f = ::open("/dev/full", O_WRONLY);
                    ::dup2(f, fd);
                    ::close(f);
                    break;
                }
            }
        };
        place(setup.out, 1, out_pipe[1]);
        place(setup.err, 2, err_pipe[1]);
        if (setup.stdin_closed) ::close(0);
        if (setup.memory_limit) {
            const rlimit l{setup.memory_limit, setup.memory_limit};
            ::setrlimit(RLIMIT_AS, &l);
        }
        if (setup.file_size_limit) {
            const rlimit l{setup.file_size_limit, setup.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &l);
        }
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    const auto start = std::chrono::steady_clock::now();
    int fds[2] = {out_pipe[0], err_pipe[0]};
    std::string* into[2] = {&r.out, &r.err};
    int status = 0;
    rusage usage{};
    bool reaped = false;
    while (!reaped) {
        pollfd p[2];
        int n = 0;
        int which[2];
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) p[n] = {fds[i], POLLIN, 0}, which[n++] = i;
        if (n > 0 && ::poll(p, static_cast<nfds_t>(n), 20) > 0) {
            for (int k = 0; k < n; ++k) {
                if (!(p[k].revents & (POLLIN | POLLHUP))) continue;
                char buf[65536];
                const ssize_t got = ::read(fds[which[k]], buf, sizeof buf);
                if (got > 0) {
                    // A runaway message is kept short here; its length is what a test looks at.
                    if (into[which[k]]->size() < (1u << 20)) into[which[k]]->append(buf, static_cast<std::size_t>(got));
                } else {
                    ::close(fds[which[k]]);
                    fds[which[k]] = -1;
                }
            }
        } else if (n == 0) {
            ::usleep(5000);
        }
        if (::wait4(pid, &status, WNOHANG, &usage) == pid) reaped = true;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!reaped && t > setup.time_limit) {
            r.timed_out = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            reaped = true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0) continue;
        char buf[65536];
        ssize_t got;
        while ((got = ::read(fds[i], buf, sizeof buf)) > 0)
            if (into[i]->size() < (1u << 20)) into[i]->append(buf, static_cast<std::size_t>(got));
        ::close(fds[i]);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peak_kib = usage.ru_maxrss;
    return r;
}

// Sanitizer builds reserve terabytes of address space and double the memory used: limits and
// peaks are looked at only in plain builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace zk::testing
