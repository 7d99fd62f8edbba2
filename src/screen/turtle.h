#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace zk {

// Interprets a turtle command string on the screen (U D L R E F G H M B N C S).
void draw_turtle(Screen& screen, std::string_view commands);

// The three-byte variable reference that may follow "=" in a command string. We carry the
// variable's value itself (type code 2, then the value low byte first): the program always draws
// a string right after building it, so this gives the same pictures as a handle.
std::string turtle_ref(std::int16_t value);

}  // namespace zk
