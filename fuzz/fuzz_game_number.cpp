// Any answer typed on the control panel as the game number, and the number reader behind it.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "input/errors.h"
#include "input/numbers.h"
#include "shell/screens.h"

using zk::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const int game = zk::game_number_from_answer(text);
    check(game >= 0 && game <= 3, "a game number outside 0..3");

    const double value = zk::text_to_number(text);
    check(!std::isnan(value), "a text read as NaN");
    if (game != 0) check(zk::round_half_even(value) == game, "a game number that is not the answer rounded");

    // Rounding to an integer either fails as an illegal call or lands within half a unit.
    try {
        const std::int16_t n = zk::round_int(value);
        check(std::fabs(value - n) <= 0.5, "round_int moved more than half a unit");
    } catch (const zk::IllegalFunctionCall&) {
        check(!(std::fabs(value) < 32767.5), "round_int refused a value in range");
    }

    // Leading blanks do not change a number.
    const double padded = zk::text_to_number(" \t" + text);
    check(padded == value, "leading blanks changed a number");
    return 0;
}
