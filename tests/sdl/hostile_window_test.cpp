// The real window under Xvfb, started as a careless user or a broken system would start it: with
// standard error closed and no sound device (the "no sound" notice must not land in the X
// connection, which would then hang for good), its window destroyed by another X client, its
// connection killed. Each case: how the program is ended, its status, what it wrote to standard
// error, and how long it took to end from the moment it was told to.
#include <gtest/gtest.h>

#ifdef ZK_HAVE_X11
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zk {
namespace {

namespace fs = std::filesystem;
using testing::on_path;
using testing::spawn;
using testing::Xvfb;
using Clock = std::chrono::steady_clock;

fs::path program() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "zun-korba";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

Window find_named(Display* d, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(d, w, &got) && got) {
        const bool match = std::string(got) == name;
        XFree(got);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = find_named(d, kids[i], name);
        if (kids) XFree(kids);
    }
    return found;
}

enum class Blow { sigterm, sigint, destroy_window, kill_client, huge_then_sigterm };

struct WindowRun {
    int status = -1;
    bool timed_out = false;
    std::string err;
    double end_ms = -1;  // from the blow to the end
    long peak_kib = 0;   // the largest resident size before the blow
};

long peak_kib(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

WindowRun run_window(const Xvfb& x, Blow blow, bool close_stderr) {
    WindowRun r;
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return r;
    const pid_t pid = spawn({program().string()}, x.env(), close_stderr, p[1]);
    ::close(p[1]);
    if (pid < 0) {
        ::close(p[0]);
        ADD_FAILURE() << "cannot start " << program();
        return r;
    }
    // Windows come and go while the tree is walked (the program's own, other tests'): an error
    // about one that went is no reason to end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A loaded machine may take a moment to accept another client.
    Display* d = nullptr;
    for (int i = 0; i < 100 && !d; ++i) {
        d = XOpenDisplay(x.display().c_str());
        if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!d) {
        ADD_FAILURE() << "cannot open " << x.display();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(p[0]);
        return r;
    }
    Window w = 0;
    for (int i = 0; i < 200 && !w; ++i) {
        w = find_named(d, DefaultRootWindow(d), "ZUN KORBA");
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_NE(w, 0u) << "no window";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the title screen is drawing
    if (blow == Blow::huge_then_sigterm && w) {
        // X lets any client make the window this large; the picture drawn in it must not follow.
        XResizeWindow(d, w, 32000, 24000);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    r.peak_kib = peak_kib(pid);
    const auto blown = Clock::now();
    switch (blow) {
        case Blow::sigterm:
        case Blow::huge_then_sigterm: ::kill(pid, SIGTERM); break;
        case Blow::sigint: ::kill(pid, SIGINT); break;
        case Blow::destroy_window:
            if (w) XDestroyWindow(d, w);
            break;
        case Blow::kill_client:
            if (w) XKillClient(d, w);
            break;
    }
    XSync(d, False);
    XCloseDisplay(d);
    int st = 0;
    for (;;) {
        if (::waitpid(pid, &st, WNOHANG) == pid) break;
        if (Clock::now() - blown > std::chrono::seconds(5)) {
            r.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    r.end_ms = std::chrono::duration<double, std::milli>(Clock::now() - blown).count();
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

TEST(HostileWindow, EndsCleanlyWhateverEndsIt) {
    if (!on_path("Xvfb")) GTEST_SKIP() << "no Xvfb (scripts/install-deps installs it)";
    Xvfb x;
    ASSERT_TRUE(x.up()) << "Xvfb did not start";
    const struct {
        const char* what;
        Blow blow;
        bool close_stderr;
        int status;
        std::string err;           // all of standard error, after the no-sound notice
        long most_kib = 1L << 20;  // the peak it may reach before the blow
    } cases[] = {
        {"stderr closed, SIGTERM", Blow::sigterm, true, 0, ""},
        {"stderr closed, SIGINT", Blow::sigint, true, 0, ""},
        {"window destroyed by another client", Blow::destroy_window, false, 1,
         "zun-korba: the window was destroyed by another program\n"},
        {"connection killed by another client", Blow::kill_client, false, 1,
         "zun-korba: the connection to the X display was lost\n"},
        // Without a cap on the picture's size the scaler's texture alone would take 3 GB.
        {"window made 32000 x 24000, then SIGTERM", Blow::huge_then_sigterm, false, 0, "", 512L << 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowRun r = run_window(x, c.blow, c.close_stderr);
        std::printf("[ figure   ] %s: ended %.1f ms after the blow; peak %ld KiB\n", c.what, r.end_ms, r.peak_kib);
        EXPECT_LT(r.peak_kib, c.most_kib);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The program's own lines, but for the notice of the missing sound device; a sanitized
        // build adds its report (the suppressions used) after them.
        std::string ours, other;
        std::size_t at = 0;
        while (at < r.err.size()) {
            const std::size_t nl = std::min(r.err.find('\n', at), r.err.size());
            const std::string line = r.err.substr(at, nl - at + 1);
            at = nl + 1;
            if (line.rfind("zun-korba: no sound", 0) == 0) continue;
            (line.rfind("zun-korba: ", 0) == 0 ? ours : other) += line;
        }
        EXPECT_EQ(ours, c.err);
        if (!kSanitized) { EXPECT_EQ(other, ""); }
        // Allowing for a loaded machine; the figure above is what the program does.
        EXPECT_LT(r.end_ms, 1000);
    }
}

}  // namespace
}  // namespace zk
#endif
