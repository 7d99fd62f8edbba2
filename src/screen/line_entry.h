#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace zk {

// Where line entry gets its keys from and how it rings the bell. next_key blocks until a key is
// there and returns it as poll_key does (one character, or code 0 and a scan code).
struct KeyReader {
    std::function<std::string()> next_key;
    std::function<void()> bell;
};

constexpr std::size_t kMaxEntryLength = 255;

// Result of parsing one entered line as a single text field.
struct ParsedField {
    bool ok = false;  // false: "Redo from start"
    std::string field;
};
ParsedField parse_entry_field(std::string_view entry);

// Line entry at the cursor: echo, Backspace, Enter, the 255-character limit, then the field
// parsing with "Redo from start" until the entry is acceptable.
std::string read_line(Screen& screen, const KeyReader& keys);

}  // namespace zk
