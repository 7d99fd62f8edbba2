#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The poll_key code of a key by its name: one printable character, or Esc, Enter, Backspace, Tab,
// Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 to F12 (any case). Empty when
// the name is unknown.
std::string key_code_for_name(std::string_view name);

// The poll_key codes of UTF-8 text: one code page 437 character each. Characters without a code,
// and bytes that do not form a whole UTF-8 sequence, are dropped; a broken sequence drops only
// its own bytes.
std::vector<std::string> key_codes_for_text(std::string_view utf8);

}  // namespace zk
