// The runner's script: its commands parsed and packed, as every host that plays one reads them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/host.h"
#include "host/common/recording_format.h"

namespace zk {

// A script line the runner cannot take, or a command that failed (a file not written, a wait that
// never ended). The runner reports it with its line number and exits 2.
class ScriptError : public HostError {
public:
    static constexpr int kStatus = exit_code(ExitStatus::bad_use);
    ScriptError(int line, const std::string& what)
        : HostError("line " + std::to_string(line) + ": " + what, ExitStatus::bad_use),
          line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

struct ScriptCommand {
    enum Kind : std::uint8_t {
        wait,
        run,
        keys,
        type,
        mouse,
        press,
        release,
        snap,
        dump,
        quit,
        play_clock,
        moves
    } kind = wait;
    int line = 0;
    double seconds = 0;              // run; play_clock: the value the clock reads
    std::vector<std::string> codes;  // keys, type: key codes as poll_key returns them
    int amount = 0;                  // mouse: dx; press/release: button
    std::vector<int> amounts;        // moves: the motion each of the mouse's next takes finds
    std::string file;                // snap, dump
};

// The commands of a script, kept packed: a command costs 12 bytes besides its own key codes or
// file name, so a script of the largest size the runner takes stays within a few times its size
// in memory (a vector of ScriptCommand would cost 80 bytes a line). Read by value.
class ScriptCommands {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ScriptCommand;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ScriptCommand;
        const_iterator(const ScriptCommands* of, std::size_t at) : of_(of), at_(at) {}
        ScriptCommand operator*() const { return (*of_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const ScriptCommands* of_;
        std::size_t at_;
    };

    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    ScriptCommand operator[](std::size_t i) const;
    // The values of the `moves` command i, one at a time (a runner queues the lines, not copies).
    std::size_t moves_count(std::size_t i) const { return packed_.at(i).length / sizeof(int); }
    int moves_value(std::size_t i, std::size_t k) const;
    void push_back(const ScriptCommand& c);
    void reserve(std::size_t n) { packed_.reserve(n); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Packed {
        std::uint32_t line;
        std::uint32_t at;                     // its bytes in data_
        std::uint32_t length : 24, kind : 8;  // no more bytes than a line holds
    };
    std::vector<Packed> packed_;
    std::string data_;  // key codes end to end (each is one byte, or a zero and one), names, numbers
};

struct Script {
    TimeOfDay start;  // from a first `time` line, default 12:00:00.00
    ScriptCommands commands;
    std::optional<ExpectedEnd> expect;
};

// The largest script the runner takes, and the longest line in it.
constexpr std::size_t kScriptMaxBytes = 64u << 20;
constexpr std::size_t kScriptMaxLineBytes = 1u << 20;

// Throws ScriptError for the first bad line (line 0 for a script over the size limit).
Script parse_script(std::string_view text);

// Game time a `wait` or a `run` may last before the runner gives up on it.
constexpr double kWaitLimitSeconds = 3600.0;

// What a message shows of text it rejects, in plain ASCII for a terminal: control bytes and
// bytes of no character as \xNN, characters beyond ASCII as \uXXXX, cut after `limit` of them
// with "...".
std::string quoted(std::string_view text, std::size_t limit = 40);

}  // namespace zk
