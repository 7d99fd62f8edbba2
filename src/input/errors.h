#pragma once
#include <stdexcept>

namespace zk {

// Any argument outside the limits of a drawing, text, sound or number operation. It ends the
// program with the message the period runtime printed.
class IllegalFunctionCall : public std::runtime_error {
public:
    IllegalFunctionCall() : std::runtime_error("Illegal function call") {}
};

[[noreturn]] inline void illegal_call() { throw IllegalFunctionCall(); }

}  // namespace zk
