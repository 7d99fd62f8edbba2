// Mouse to picture and start-up of the real window, as a player sees them: through the X server's
// pixels. The pointer is moved by XTest (relative motion, as a mouse moves it) and one row of the
// window is read back from the server (XShmGetImage) every 0.2 ms until the move shows there. The
// program (zun-korba, in game 1, the row through the funnel's stem) and, in the same run, a bare
// SDL window that redraws a bar at each motion event: the floor that SDL and the X server set with
// nothing in between. Start-up: from the exec to the first picture on the server, the program's
// title against the bare window's first present, launched in turns (on a screen without a window
// manager, where both open centred, as they ask; the mouse's windows are looked up by name).
//
//   scripts/bench-window build/bench_sdl_mouse [MOVES] [PROGRAM]
//   (MOVES per window, default 300; PROGRAM defaults to zun-korba beside this benchmark)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double now_s() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

constexpr int kWidth = 960, kHeight = 720;  // both windows, centred on the screen
constexpr double kPoll = 0.0002;            // the row is read this often
constexpr double kGiveUp = 0.2;             // a move not shown by then is counted as lost
constexpr int kLaunches = 9;
// The row through the funnel's stem (picture row 170 of 200, at the window's 3.6 rows a row).
constexpr int kFunnelRow = (170 * kHeight + kHeight / 2) / 200;

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// --- the bare window (this program again, as a child) ----------------------------------------

// A window of the same size and place on SDL's window surface (as the program draws without a
// GPU): filled once, then at each motion event a bar across the probed row moves and only its
// rectangles go out.
int bare_window(bool follow_motion) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return 1;
    const Uint32 bg = SDL_MapRGB(s->format, 80, 0, 0), fg = SDL_MapRGB(s->format, 200, 200, 200);
    SDL_FillRect(s, nullptr, bg);
    int x = kWidth / 2;
    const SDL_Rect bar0{x, kFunnelRow - 40, 60, 80};
    SDL_FillRect(s, &bar0, fg);
    SDL_UpdateWindowSurface(w);
    if (follow_motion) SDL_SetRelativeMouseMode(SDL_TRUE);
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) continue;
        if (e.type == SDL_QUIT) break;
        if (e.type != SDL_MOUSEMOTION || e.motion.xrel == 0) continue;
        const SDL_Rect old{x, kFunnelRow - 40, 60, 80};
        x = std::clamp(x + (e.motion.xrel > 0 ? 12 : -12), 0, kWidth - 60);
        const SDL_Rect now{x, kFunnelRow - 40, 60, 80};
        SDL_FillRect(s, &old, bg);
        SDL_FillRect(s, &now, fg);
        const SDL_Rect both[2] = {old, now};
        SDL_UpdateWindowSurfaceRects(w, both, 2);
    }
    SDL_Quit();
    return 0;
}

// --- the X server's side ------------------------------------------------------------------------

class XProbe {
public:
    XProbe() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return;
        int ev, err, major, minor;
        if (!XShmQueryExtension(dpy_) || !XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) return;
        const int scr = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, scr);
        screen_w_ = DisplayWidth(dpy_, scr), screen_h_ = DisplayHeight(dpy_, scr);
        x0_ = (screen_w_ - kWidth) / 2, y0_ = (screen_h_ - kHeight) / 2;
        img_ = XShmCreateImage(dpy_, DefaultVisual(dpy_, scr), static_cast<unsigned>(DefaultDepth(dpy_, scr)), ZPixmap,
                               nullptr, &shm_, kWidth, 1);
        if (!img_) return;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img_->bytes_per_line), IPC_CREAT | 0600);
        shm_.shmaddr = img_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        ok_ = XShmAttach(dpy_, &shm_) != 0;
        XSync(dpy_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~XProbe() {
        if (img_) {
            XShmDetach(dpy_, &shm_);
            XDestroyImage(img_);
            shmdt(shm_.shmaddr);
        }
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return ok_; }

    // One row of the window's place on the screen, as the server has it now.
    std::vector<std::uint32_t> row(int y) {
        std::vector<std::uint32_t> out(kWidth);
        if (!XShmGetImage(dpy_, root_, img_, x0_, y0_ + y, AllPlanes)) return out;
        for (int x = 0; x < kWidth; ++x)
            out[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(XGetPixel(img_, x, 0)) & 0xFFFFFFu;
        return out;
    }

    // Polls the row until it differs from `before` (by at least `least` pixels; `shown`: pixels
    // other than black, which a window is filled with before its first picture): the time it
    // did, or -1 when it has not by `deadline`.
    double until_changed(int y, const std::vector<std::uint32_t>& before, double deadline, int least = 1,
                         bool shown = false) {
        for (;;) {
            const std::vector<std::uint32_t> r = row(y);
            const double t = now_s();
            int differ = 0;
            for (std::size_t i = 0; i < r.size(); ++i) differ += r[i] != before[i] && (!shown || r[i] != 0);
            if (differ >= least) return t;
            if (t > deadline) return -1;
            sleep_s(kPoll);
        }
    }

    // Probes the window of this title where it is on the screen (a window manager may have placed
    // it elsewhere than where it asked); false when there is none.
    bool follow_window(const char* title) {
        Window found = 0;
        find(root_, title, found);
        int x = 0, y = 0;
        Window child = 0;
        if (!found || !XTranslateCoordinates(dpy_, found, root_, 0, 0, &x, &y, &child)) return false;
        x0_ = x, y0_ = y;
        return true;
    }

    void pointer_to_centre() {
        XTestFakeMotionEvent(dpy_, -1, x0_ + kWidth / 2, y0_ + kHeight / 2, 0);
        XFlush(dpy_);
    }
    void move(int dx) {
        XTestFakeRelativeMotionEvent(dpy_, dx, 0, 0);
        XFlush(dpy_);
    }
    void key(KeySym sym, bool shift = false) {
        const KeyCode shift_code = XKeysymToKeycode(dpy_, XK_Shift_L), code = XKeysymToKeycode(dpy_, sym);
        if (shift) XTestFakeKeyEvent(dpy_, shift_code, True, 0);
        XTestFakeKeyEvent(dpy_, code, True, 0);
        XTestFakeKeyEvent(dpy_, code, False, 0);
        if (shift) XTestFakeKeyEvent(dpy_, shift_code, False, 0);
        XFlush(dpy_);
    }

private:
    void find(Window w, const char* title, Window& found) {
        char* name = nullptr;
        if (XFetchName(dpy_, w, &name) && name) {
            if (std::strcmp(name, title) == 0) found = w;
            XFree(name);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (found || !XQueryTree(dpy_, w, &root, &parent, &children, &n)) return;
        for (unsigned i = 0; i < n && !found; ++i) find(children[i], title, found);
        if (children) XFree(children);
    }

    Display* dpy_ = nullptr;
    Window root_ = 0;
    XImage* img_ = nullptr;
    XShmSegmentInfo shm_{};
    bool ok_ = false;
    int screen_w_ = 0, screen_h_ = 0, x0_ = 0, y0_ = 0;
};

// --- the programs -------------------------------------------------------------------------------

pid_t launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

struct Stats {
    double p50 = 0, p90 = 0, max = 0;
    std::size_t n = 0, lost = 0;
};
Stats stats(std::vector<double> v, std::size_t lost) {
    Stats s;
    s.lost = lost;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p90 = v[std::min(v.size() - 1, v.size() * 9 / 10)];
    s.max = v.back();
    return s;
}

// Moves the pointer `moves` times, to and fro at random moments, and times each move to the
// first change of the probed row.
Stats mouse_to_picture(XProbe& x, int moves, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pause(0.04, 0.1);  // several passes: no fixed phase
    std::vector<double> delays;
    std::size_t lost = 0;
    int dx = 5;
    for (int i = 0; i < moves; ++i) {
        sleep_s(pause(rng));
        const std::vector<std::uint32_t> before = x.row(kFunnelRow);
        const double t0 = now_s();
        x.move(dx);
        const double t = x.until_changed(kFunnelRow, before, t0 + kGiveUp);
        if (t < 0)
            ++lost;
        else
            delays.push_back(t - t0);
        dx = -dx;  // to and fro, so the funnel never rests against a side
    }
    return stats(delays, lost);
}

// From the title through the panel (the name, no sound, game 1) and the points screen into play.
void into_game1(XProbe& x) {
    x.pointer_to_centre();  // with no window manager the keys go to the window under the pointer
    sleep_s(1);
    auto key = [&](KeySym k, bool shift = false, double after = 0.6) {
        x.key(k, shift);
        sleep_s(after);
    };
    key(XK_space);
    key(XK_space);
    key(XK_a, true, 0.05);
    key(XK_d, false, 0.05);
    key(XK_a, false, 0.05);
    key(XK_Return);
    key(XK_n);
    key(XK_Return);
    key(XK_1);
    key(XK_Return, false, 1.6);
    key(XK_space);
    key(XK_space, false, 1.0);
}

// Exec to the first picture: the centre row of the window's place changes from the empty
// screen's (every pixel of it, apart from a few that may match by chance).
double first_picture(XProbe& x, const std::vector<std::string>& args) {
    const std::vector<std::uint32_t> empty = x.row(kHeight / 2);
    const double t0 = now_s();
    const pid_t pid = launch(args);
    const double t = x.until_changed(kHeight / 2, empty, t0 + 5, kWidth * 9 / 10, true);
    sleep_s(0.2);
    end(pid);
    // Gone from the screen before the next one starts.
    const double gone = now_s() + 2;
    while (now_s() < gone && x.row(kHeight / 2) != empty) sleep_s(0.01);
    return t < 0 ? -1 : t - t0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void print_mouse(const char* name, const Stats& s, const char* target) {
    std::printf("  %-34s p50 %5.2f ms, p90 %5.2f, max %5.2f over %zu moves (%zu not shown) %s\n", name, s.p50 * 1000,
                s.p90 * 1000, s.max * 1000, s.n, s.lost, target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bare_window(argc > 2);
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    std::string program = argc > 2 ? argv[2] : "";
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (program.empty()) program = self.substr(0, self.rfind('/') + 1) + "zun-korba";
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_sdl_mouse: no X display (scripts/bench-window runs it on a private Xvfb)\n");
        return 1;
    }
    XProbe x;
    if (!x.ok()) {
        std::printf("bench_sdl_mouse: the X server offers no MIT-SHM or XTEST\n");
        return 1;
    }
    const std::vector<std::string> game = {program, "--window", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                           "--mute"};
    const std::vector<std::string> bare = {self, "--bare-window"};
    const std::vector<std::string> bare_follow = {self, "--bare-window", "follow"};

    // --- start-up, in turns
    std::vector<double> first_game, first_bare;
    for (int i = 0; i < kLaunches; ++i) {
        first_bare.push_back(first_picture(x, bare));
        first_game.push_back(first_picture(x, game));
    }
    const auto range = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char buf[96];
        std::snprintf(buf, sizeof buf, "median %.1f ms (%.1f .. %.1f)", median(v) * 1000, v.front() * 1000,
                      v.back() * 1000);
        return std::string(buf);
    };
    const double ratio = median(first_bare) > 0 ? median(first_game) / median(first_bare) : -1;
    const bool all_seen = std::none_of(first_game.begin(), first_game.end(), [](double t) { return t < 0; });
    std::printf("start-up, exec to the first picture in the X server's pixels (%d launches each, in turns)\n",
                kLaunches);
    std::printf("  bare SDL window, first present:    %s info: no target\n", range(first_bare).c_str());
    std::printf("  zun-korba, the title's first picture: %s = %.2f x the bare window (target <= 1.30 x) %s\n",
                range(first_game).c_str(), ratio, verdict(all_seen && ratio > 0 && ratio <= 1.3));

    // --- mouse to picture, the bare window then the program
    std::printf("mouse to picture: XTest relative motion to the first change of a window row (read every %.1f ms)\n",
                kPoll * 1000);
    const pid_t bare_pid = launch(bare_follow);
    sleep_s(1.0);
    if (!x.follow_window("bare window")) {
        std::printf("bench_sdl_mouse: the bare window did not open\n");
        end(bare_pid);
        return 1;
    }
    x.pointer_to_centre();
    sleep_s(0.3);
    const Stats floor = mouse_to_picture(x, moves, 1);
    end(bare_pid);
    sleep_s(0.3);

    const pid_t game_pid = launch(game);
    sleep_s(1.0);
    if (!x.follow_window("ZUN KORBA")) {
        std::printf("bench_sdl_mouse: %s opened no window\n", program.c_str());
        end(game_pid);
        return 1;
    }
    into_game1(x);
    const Stats played = mouse_to_picture(x, moves, 2);
    end(game_pid);
    print_mouse("bare SDL window (redraws on motion):", floor, "info: no target");
    char target[128];
    std::snprintf(target, sizeof target, "(target p50 <= 7.0 ms, max <= 14 ms) %s",
                  verdict(played.n > 0 && played.lost == 0 && played.p50 <= 0.007 && played.max <= 0.014));
    print_mouse("zun-korba, game 1 (funnel):", played, target);
    return 0;
}
