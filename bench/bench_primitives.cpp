// The drawing primitives against a plain memory copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "screen/screen.h"

namespace {

zk::Screen& screen() {
    static zk::Screen s;
    return s;
}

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
    int x = 0;
    for (auto _ : st) {
        screen().put_sprite(x, 35, img, zk::put_copy);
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
        for (int row = 0; row < 89; ++row) std::memcpy(&dst[(35 + row) * 320], &src[row * 105], 105);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * 105 * 89);
}
BENCHMARK(BM_MemcpySpriteBytes);

void BM_Line320(benchmark::State& st) {
    int c = 0;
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

}  // namespace

BENCHMARK_MAIN();
