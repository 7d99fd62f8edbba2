// The window on a real X display (a private Xvfb): what the display sends wakes a long wait at
// once and reaches the kit at its next poll, whether the program was waiting or running.
#include <gtest/gtest.h>

#ifdef ZK_HAVE_X11
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/sdl/sdl_platform.h"
#include "xvfb_server.h"

namespace zk {
namespace {

using Clock = std::chrono::steady_clock;

// Sets an environment variable for the test's life, and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (was_)
            setenv(name_, was_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

// Another client of the display, resizing the window from outside as a window manager would.
void resize_from_outside(const std::string& display, int w, int h) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) XResizeWindow(d, kids[i], w, h);
        }
        if (kids) XFree(kids);
    }
    XSync(d, False);
    XCloseDisplay(d);
}

bool resized_to(const std::vector<PlatformEvent>& events, int w, int h) {
    for (const PlatformEvent& e : events)
        if (const auto* r = std::get_if<Resized>(&e); r && r->width == w && r->height == h) return true;
    return false;
}

class OnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::on_path("Xvfb")) GTEST_SKIP() << "no Xvfb (scripts/install-deps installs it)";
        ASSERT_TRUE(x.up()) << "Xvfb did not start";
        env.emplace_back("DISPLAY", x.display());
        env.emplace_back("SDL_VIDEODRIVER", "x11");
        env.emplace_back("SDL_AUDIODRIVER", "dummy");
        SdlHostOptions o;
        o.notices = &notices;
        platform.emplace(o);
        // The window's first events (shown, exposed, its size) are taken before the case.
        std::vector<PlatformEvent> first;
        for (int i = 0; i < 20; ++i) {
            platform->poll(first);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void TearDown() override { platform.reset(); }

    testing::Xvfb x;
    std::deque<ScopedEnv> env;  // a deque: its entries never move
    std::ostringstream notices;
    std::optional<SdlPlatform> platform;
};

// A still screen waits long; a window resized meanwhile must not wait for the wait to end.
TEST_F(OnXvfb, TheDisplaysEventsEndALongWaitAtOnce) {
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        resize_from_outside(x.display(), 800, 600);
    });
    const auto t0 = Clock::now();
    platform->wait_until(platform->now() + 3.0);
    const double waited = std::chrono::duration<double>(Clock::now() - t0).count();
    other.join();
    EXPECT_LT(waited, 1.5) << "the wait went on past the resize";
    std::vector<PlatformEvent> events;
    for (int i = 0; i < 50 && !resized_to(events, 800, 600); ++i) {
        platform->poll(events);
        if (!resized_to(events, 800, 600)) platform->wait_until(platform->now() + 0.02);
    }
    EXPECT_TRUE(resized_to(events, 800, 600)) << "the resize did not reach the kit";
}

// In play the game polls between short sleeps and never waits long: what the display sends
// still arrives, within a few of its polls.
TEST_F(OnXvfb, TheDisplaysEventsReachAGameThatNeverWaitsLong) {
    std::atomic<bool> sent{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        resize_from_outside(x.display(), 640, 480);
        sent = true;
    });
    std::vector<PlatformEvent> events;
    Clock::time_point sent_at{};
    bool seen_sent = false;
    const auto t0 = Clock::now();
    while (!resized_to(events, 640, 480) && Clock::now() - t0 < std::chrono::seconds(3)) {
        if (sent && !seen_sent) seen_sent = true, sent_at = Clock::now();
        platform->poll(events);
        std::this_thread::sleep_for(std::chrono::microseconds(700));  // a pass's short sleep
    }
    other.join();
    ASSERT_TRUE(resized_to(events, 640, 480)) << "the resize did not reach the kit";
    if (seen_sent) { EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent_at).count(), 0.5); }
}

}  // namespace
}  // namespace zk
#endif  // ZK_HAVE_X11
