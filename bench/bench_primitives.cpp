// The drawing primitives against a plain memory copy of the same bytes, measured in the same
// run (CPU time of the process). The primitives have no speed target of their own (the pace of
// play is game time, bench_pace), so every line is a figure marked "info".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace {

// Times sprite, line and clear calls on one shared screen, next to memcpy loops that move as many
// bytes. The registered functions run under a reporter that prints nothing and stores nanoseconds
// by benchmark name; main then joins each primitive to its floor by those names and prints the
// ratio. The screen is built on first use and never reset, so each benchmark draws over what the
// earlier ones left.
zk::Screen& screen() {
    static zk::Screen s;
    return s;
}

// The first call paints an x ^ y pattern on the shared screen and captures it; later calls return
// the same image. The inclusive corners give 212 - 108 + 1 = 105 columns and 144 - 56 + 1 = 89
// rows, which must agree with for_size and the byte counts below.
zk::SpriteImage& donut() {
    static zk::SpriteImage img = [] {
        zk::SpriteImage i = zk::SpriteImage::for_size(105, 89);
        for (int y = 56; y <= 144; ++y)
            for (int x = 108; x <= 212; ++x) screen().set_pixel_unmetered(x, y, static_cast<std::uint8_t>(x ^ y));
        screen().capture_sprite(108, 56, 212, 144, i);
        return i;
    }();
    return img;
}

void BM_PutSpriteCopy(benchmark::State& st) {
    zk::SpriteImage& img = donut();
    // Fetching the image before the loop keeps its one-time capture out of the timing.
    int x = 0;
    for (auto _ : st) {
        screen().put_sprite(x, 35, img, zk::put_copy);
        // x stays within 0 to 199, so the right edge reaches at most 199 + 104 = 303 and the
        // sprite stays inside the 320 columns.
        x = (x + 1) % 200;
    }
    st.SetBytesProcessed(st.iterations() * 105 * 89);
}
BENCHMARK(BM_PutSpriteCopy);

void BM_PutSpriteXor(benchmark::State& st) {
    zk::SpriteImage& img = donut();
    int x = 0;
    for (auto _ : st) {
        screen().put_sprite(x, 35, img, zk::put_xor);
        x = (x + 1) % 200;
    }
    st.SetBytesProcessed(st.iterations() * 105 * 89);
}
BENCHMARK(BM_PutSpriteXor);

void BM_MemcpySpriteBytes(benchmark::State& st) {
    std::vector<std::uint8_t> src(105 * 89), dst(320 * 200);
    for (auto _ : st) {
        // One copy per row, at the sprite's own height on a 320-byte stride: row 0 lands at 35 *
        // 320 = 11200.
        for (int row = 0; row < 89; ++row) std::memcpy(&dst[(35 + row) * 320], &src[row * 105], 105);
        // Without these two calls the compiler could drop copies whose result is never read.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * 105 * 89);
}
BENCHMARK(BM_MemcpySpriteBytes);

void BM_Line320(benchmark::State& st) {
    int c = 0;
    // The line falls 20 rows over 320 columns, hence 320 pixels for the byte count.
    for (auto _ : st) screen().draw_line(0, 10, 319, 30, ++c);
    st.SetBytesProcessed(st.iterations() * 320);
}
BENCHMARK(BM_Line320);

void BM_Line320Horizontal(benchmark::State& st) {
    int c = 0;
    for (auto _ : st) screen().draw_line(0, 40, 319, 40, ++c);
    st.SetBytesProcessed(st.iterations() * 320);
}
BENCHMARK(BM_Line320Horizontal);

void BM_MemcpyLineBytes(benchmark::State& st) {
    std::vector<std::uint8_t> src(320), dst(320);
    for (auto _ : st) {
        std::memcpy(dst.data(), src.data(), 320);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * 320);
}
BENCHMARK(BM_MemcpyLineBytes);

void BM_ClearScreen(benchmark::State& st) {
    for (auto _ : st) screen().clear_screen();
    st.SetBytesProcessed(st.iterations() * 64000);
}
BENCHMARK(BM_ClearScreen);

void BM_MemcpyScreenBytes(benchmark::State& st) {
    std::vector<std::uint8_t> src(64000), dst(64000);
    for (auto _ : st) {
        std::memcpy(dst.data(), src.data(), 64000);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * 64000);
}
BENCHMARK(BM_MemcpyScreenBytes);

// Keeps each benchmark's CPU time per iteration, for the lines printed at the end.
class Collect final : public benchmark::BenchmarkReporter {
public:
    // Returning false here would stop the benchmarks from running.
    bool ReportContext(const Context&) override { return true; }
    // Aggregates and failed runs are left out, and a repeated name keeps its last run. Times
    // arrive in the run's own unit: 2.5 microseconds becomes 2.5 * 1e9 / 1e6 = 2500 ns.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ns[r.benchmark_name()] = r.GetAdjustedCPUTime() *
                                         benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                         benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    std::map<std::string, double> ns;
};

struct Figure {
    const char* what;
    // Must match the registered function name exactly, as must floor; otherwise main silently
    // skips the row.
    const char* bench;
    const char* floor;  // the memory copy of the same bytes
};

constexpr Figure kFigures[] = {
    {"put_sprite copy, 105 x 89", "BM_PutSpriteCopy", "BM_MemcpySpriteBytes"},
    {"put_sprite exclusive-or, 105 x 89", "BM_PutSpriteXor", "BM_MemcpySpriteBytes"},
    {"draw_line, 320 pixels slanted", "BM_Line320", "BM_MemcpyLineBytes"},
    {"draw_line, 320 pixels along a row", "BM_Line320Horizontal", "BM_MemcpyLineBytes"},
    {"clear_screen, 64000 pixels", "BM_ClearScreen", "BM_MemcpyScreenBytes"},
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    Collect c;
    benchmark::RunSpecifiedBenchmarks(&c);
    benchmark::Shutdown();
    for (const Figure& f : kFigures) {
        // Both names must have run: a filter of Line320 times both lines but prints neither, since
        // BM_MemcpyLineBytes does not match it.
        const auto b = c.ns.find(f.bench), fl = c.ns.find(f.floor);
        if (b == c.ns.end() || fl == c.ns.end()) continue;  // left out by a filter
        std::printf("%-36s %9.1f ns  %5.2f x its memcpy floor (%.1f ns)  info: no target\n", f.what, b->second,
                    b->second / fl->second, fl->second);
    }
    return 0;
}
