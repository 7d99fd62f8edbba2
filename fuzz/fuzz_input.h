#pragma once
// Reads a fuzzer's bytes as a small header of parameters followed by a payload.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zk::fuzz {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}

    // The next byte, or 0 once the input is used up: a short input still makes a valid header.
    std::uint8_t byte() {
        if (i_ >= n_) return 0;
        return p_[i_++];
    }
    std::uint16_t u16() {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    bool empty() const { return i_ >= n_; }
    std::string_view rest() {
        const std::string_view r(reinterpret_cast<const char*>(p_) + i_, n_ - i_);
        i_ = n_;
        return r;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t i_ = 0;
};

// A broken invariant: say which, and abort so that the fuzzer keeps the input.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) broken(what);
}

}  // namespace zk::fuzz
