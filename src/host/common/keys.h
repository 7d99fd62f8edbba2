#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The poll_key code of a key by its name: one printable character, or Esc, Enter, Backspace, Tab,
// Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 to F12 (any case), or any code
// by number: chr:N for the character code N (0 to 255), scan:N for the extended key of scan code N
// (1 to 255). Empty when the name is unknown.
std::string key_code_for_name(std::string_view name);

// A name key_code_for_name takes back to the same code: the character, a key's name, or chr:N or
// scan:N ('#' is chr:35, so that it never starts a comment). Empty for what is not a key code.
std::string key_name_for_code(std::string_view code);

// The poll_key codes of UTF-8 text: one code page 437 character each. Characters without a code,
// and bytes that do not form a whole UTF-8 sequence, are dropped; a broken sequence drops only
// its own bytes.
std::vector<std::string> key_codes_for_text(std::string_view utf8);

}  // namespace zk
