// zk_tone_bursts RECORDING: the tones heard in a recording (48 kHz mono 32-bit floats, as parec
// writes the null sink's monitor), one line each: "burst START_S LENGTH_MS FREQUENCY_HZ". A burst
// is a run of sound between silences of at least 5 ms; its frequency comes from the times of its
// rising zero crossings (interpolated), its length from where its level passes a tenth of its peak.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr double kRate = 48000;
constexpr int kWindow = 48;         // 1 ms of samples for the level
constexpr double kSilence = 0.002;  // below this level a millisecond is silent
constexpr int kGapWindows = 5;      // silent milliseconds that end a burst

struct Burst {
    double start, length, hz;
};

std::vector<Burst> bursts(const std::vector<float>& s) {
    const std::size_t windows = s.size() / kWindow;
    std::vector<double> level(windows);
    for (std::size_t w = 0; w < windows; ++w) {
        double peak = 0;
        for (int i = 0; i < kWindow; ++i) peak = std::max(peak, std::fabs(static_cast<double>(s[w * kWindow + i])));
        level[w] = peak;
    }
    std::vector<Burst> out;
    for (std::size_t w = 0; w < windows;) {
        if (level[w] < kSilence) {
            ++w;
            continue;
        }
        std::size_t end = w, quiet = 0;
        while (end < windows && quiet < kGapWindows) quiet = level[end++] < kSilence ? quiet + 1 : 0;
        const std::size_t from = w * kWindow, to = (end - quiet) * kWindow;
        w = end;
        double peak = 0;
        for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(static_cast<double>(s[i])));
        std::size_t a = from, b = to;
        while (a < b && std::fabs(s[a]) < peak * 0.1) ++a;
        while (b > a && std::fabs(s[b - 1]) < peak * 0.1) --b;
        std::vector<double> rising;
        for (std::size_t i = a + 1; i < b; ++i)
            if (s[i - 1] < 0 && s[i] >= 0) rising.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
        if (rising.size() < 3) continue;  // a click, not a tone
        const double hz = static_cast<double>(rising.size() - 1) * kRate / (rising.back() - rising.front());
        out.push_back({static_cast<double>(a) / kRate, static_cast<double>(b - a) / kRate * 1000, hz});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zk_tone_bursts RECORDING\n";
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
        std::cerr << "zk_tone_bursts: cannot read " << argv[1] << '\n';
        return 2;
    }
    std::vector<float> samples;
    float v;
    while (f.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    for (const Burst& b : bursts(samples)) std::printf("burst %.4f %.2f %.2f\n", b.start, b.length, b.hz);
    return 0;
}
