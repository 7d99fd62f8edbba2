#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/host.h"

namespace zk {

class Screen;

// FNV-1a, 64 bits: what a recording carries of its last picture and of its tones, so that a replay
// can be compared with it without the recording holding either.
class Fnv1a64 {
public:
    static constexpr std::uint64_t kOffset = 0xcbf29ce484222325ull, kPrime = 0x100000001b3ull;
    Fnv1a64() = default;
    explicit Fnv1a64(std::uint64_t state) : h_(state) {}  // going on from value()
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * kPrime;
    }
    void add(std::string_view s) { add(s.data(), s.size()); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = kOffset;
};

// Sixteen lowercase hex digits.
std::string hex64(std::uint64_t v);

// The runner's log line of a tone, with its newline: "tone T F D" (start in game time, frequency
// asked for, duration in ticks).
std::string tone_log_line(const ToneSchedule& tone);

// The screen as `dump` writes it: graphics 64000 index bytes then 768 palette bytes (6-bit values);
// text 4000 bytes (character, attribute).
std::vector<std::uint8_t> screen_dump(const Screen& screen);

// The hash of screen_dump(screen).
std::uint64_t screen_hash(const Screen& screen);

// The tones of a run, as a count and a hash of their log lines in order.
class ToneLogHash {
public:
    ToneLogHash() = default;
    // Going on from a count and value() taken before.
    ToneLogHash(std::uint64_t count, std::uint64_t value) : hash_(value), count_(count) {}
    // One tone's line, as tone_log_line writes it.
    void add(std::string_view line) {
        hash_.add(line);
        ++count_;
    }
    std::uint64_t value() const { return hash_.value(); }
    std::uint64_t count() const { return count_; }

private:
    Fnv1a64 hash_;
    std::uint64_t count_ = 0;
};

}  // namespace zk
