// A measured run of the screenshot writer: a burst of presses at two window sizes, how many shots
// it takes and refuses, how many threads it holds, what memory it adds and how long quitting
// (writing what was accepted) takes, against the cost of one shot written alone in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/common/screenshot.h"
#include "proc_cpu.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A field from /proc/self/status ("Threads", "VmRSS" in kB).
long status_field(const std::string& name) {
    std::ifstream f("/proc/self/status");
    std::string key;
    long value = 0;
    while (f >> key) {
        if (key == name + ":") {
            f >> value;
            return value;
        }
        f.ignore(1 << 12, '\n');
    }
    return -1;
}

// A play screen's kind of picture: flat areas, a few shapes, a status line.
zk::Picture game_picture() {
    zk::Picture p;
    p.width = 320, p.height = 200;
    p.argb.assign(320 * 200, 0xFF000050u);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint32_t& px = p.argb[static_cast<std::size_t>(y * 320 + x)];
            if ((x - 160) * (x - 160) + (y - 90) * (y - 90) < 900) px = 0xFFAA5500u;
            if (y > 190 && (x / 8 + y) % 3 == 0) px = 0xFFFFFFFFu;
            if (y > 120 && y < 150 && x > 130 && x < 190 && (x + y) % 2 == 0) px = 0xFF55FF55u;
        }
    return p;
}

struct Burst {
    int accepted = 0, refused = 0;
    long most_threads = 0;
    long added_kb = 0;
    double quit_seconds = 0, cpu = 0;
};

// 40 presses 25 ms apart (a player hammering the key), then quitting at once.
Burst burst(int w, int h, const std::string& dir) {
    Burst b;
    const zk::Picture pic = game_picture();
    const long rss0 = status_field("VmRSS");
    const double cpu0 = zk::bench::process_cpu();
    auto quit = Clock::now();
    {
        zk::ScreenshotWriter writer;
        for (int i = 0; i < 40; ++i) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            (writer.submit(pic, w, h, dir, local) ? b.accepted : b.refused)++;
            b.most_threads = std::max(b.most_threads, status_field("Threads"));
            b.added_kb = std::max(b.added_kb, status_field("VmRSS") - rss0);
            (void)writer.take_reports();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        quit = Clock::now();
    }
    b.quit_seconds = since(quit);
    b.cpu = zk::bench::process_cpu() - cpu0;
    return b;
}

const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("zk_bench_shots_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const zk::Picture pic = game_picture();
    const std::tm local{};
    bool all = true;

    for (const auto& [w, h] : {std::pair{960, 720}, {4000, 3000}}) {
        // The floor: one shot written alone, on this thread.
        std::ostringstream line;
        auto t0 = Clock::now();
        zk::save_screenshot(pic, w, h, dir.string(), local, line);
        const double one = since(t0);

        // A full queue, quitting at once.
        t0 = Clock::now();
        auto quit = t0;
        {
            zk::ScreenshotWriter writer;
            for (std::size_t i = 0; i < zk::ScreenshotWriter::kCapacity; ++i)
                writer.submit(pic, w, h, dir.string(), local);
            quit = Clock::now();
        }
        const double full_quit = since(quit);
        const Burst b = burst(w, h, dir.string());

        const double bound = static_cast<double>(zk::ScreenshotWriter::kCapacity) * one * 1.3;
        std::printf("%dx%d: one shot alone %.3f s (the floor)\n", w, h, one);
        const bool small = w == 960;
        const bool quit_ok = small ? full_quit < 0.5 : full_quit <= bound;
        all = all && quit_ok;
        std::printf("%dx%d: quit with a full queue (%zu shots): %.3f s, %.2f x the floor (target: %s) %s\n", w, h,
                    zk::ScreenshotWriter::kCapacity, full_quit, full_quit / one,
                    small ? "under 0.5 s" : "within the queue's shots, 1.3 x each", verdict(quit_ok));
        const bool threads_ok = b.most_threads <= 2;
        const bool burst_quit_ok = b.quit_seconds <= bound;
        all = all && threads_ok && burst_quit_ok;
        std::printf(
            "%dx%d: 40 presses 25 ms apart: %d written, %d refused; threads at most %ld (target: the "
            "game's and one writer, 2) %s\n",
            w, h, b.accepted, b.refused, b.most_threads, verdict(threads_ok));
        std::printf(
            "%dx%d: quit after them %.3f s (target: within the queue's shots, %.3f s) %s; memory added "
            "%.1f MB; CPU %.2f s\n",
            w, h, b.quit_seconds, bound, verdict(burst_quit_ok), static_cast<double>(b.added_kb) / 1024.0, b.cpu);
    }
    fs::remove_all(dir);
    return all ? 0 : 1;
}
