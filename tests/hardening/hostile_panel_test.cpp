// Whatever is typed on the control panel, a whole play-through follows: control codes, code page
// 437 letters, extended keys, rubbing out past the start, a thousand keys for one name. The name
// the panel takes is listed (cut to eight) on both points screens and kept whole in the table.
#include <gtest/gtest.h>

#include "hostile_player.h"

namespace zk {
namespace {

using namespace zk::testing;

// Builds 222 characters, codes 32 to 255 without the quote and 127, between two quotes. That is
// 224 keys, under the 255 an entry holds, so no bell is due. The quotes let the comma and the
// leading space through as part of the name.
std::string all_codes_quoted() {
    std::string s = "\"";
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int c = 32; c < 256; ++c)
        if (c != '"' && c != 127) s += static_cast<char>(c);
    return s + "\"";
}

// The name expected from that entry: the same 222 characters with only the outer quotes cut off.
std::string inner_of_all_codes() {
    const std::string q = all_codes_quoted();
    return q.substr(1, q.size() - 2);
}

TEST(HostilePanel, AnyKeysGiveANameThePointsScreensListAndTheTableKeeps) {
    const struct {
        const char* what;
        // Name, sound answer and game number in one run, each ended by \r; a refused answer needs
        // its whole replacement here too.
        Keys typed;
        std::string name;
        int sound, game;
        // One bell for each key beyond the 255 an entry holds: 1000 keys give 745, and a 300-key
        // game answer gives 45.
        std::size_t bells;
    } cases[] = {
        {"control codes are not text",
         text_keys("A\x01"
                   "B\x1b\tC\x7f\x07\r"
                   "n\r1\r"),
         "ABC", 0, 1, 0},
        {"code page 437 letters", text_keys("\x80\x81\x82\xE1\xFE\rY\r2\r"), "\x80\x81\x82\xE1\xFE", 1, 2, 0},
        {"code 255 looks blank but is kept", text_keys("\xFF\xFFx\xFF\ry\r3\r"), "\xFF\xFFx\xFF", 1, 3, 0},
        {"extended keys and a lone code 0 among letters",
         text_keys("a") + extended_key(72) + text_keys("b") + Keys{std::string(1, '\0')} + extended_key(83) +
             text_keys("c\ry\r1\r"),
         "abc", 1, 1, 0},
        {"Backspace past the start", text_keys("\b\b\bab\b\b\bcd\ry\r2\r"), "cd", 1, 2, 0},
        {"a thousand keys for one name", text_keys(std::string(1000, 'q') + "\ry\r3\r"), std::string(255, 'q'), 1, 3,
         745},
        {"the 255th rubbed out and another typed", text_keys(std::string(255, 'a') + "\bZ\ry\r1\r"),
         std::string(254, 'a') + "Z", 1, 1, 0},
        {"every code at once, quoted", text_keys(all_codes_quoted() + "\ry\r2\r"), inner_of_all_codes(), 1, 2, 0},
        {"only control codes", text_keys("\x01\x02\x1b\t\x1f\ry\r3\r"), "", 1, 3, 0},
        {"a name to the last column of its row", text_keys(std::string(25, 'W') + "\ry\r1\r"), std::string(25, 'W'), 1,
         1, 0},
        {"a sound answer wrapped in control codes", text_keys("Bo\r\x01n\x1b\r2\r"), "Bo", 0, 2, 0},
        {"a game answer with control codes",
         text_keys("Bo\ry\r\x02"
                   "3\x1b\r"),
         "Bo", 1, 3, 0},
        {"a code page 437 sign where the number belongs, then all again", text_keys("Al\rn\r\xFD\rBo\ry\r3\r"), "Bo", 1,
         3, 0},
        {"a game answer of 300 keys", text_keys("Cy\ry\r1" + std::string(299, 'x') + "\r"), "Cy", 1, 1, 45},
        {"a comma among control codes is refused, then a name",
         text_keys("a,\x01"
                   "b\rCy\ry\r2\r"),
         "Cy", 1, 2, 0},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so names and scores from one case cannot shift the ranks
        // expected in the next.
        HostileRig r;
        r.player.panel_keys = c.typed;
        r.player.fallback_game = "9";            // a panel asking again would be told nonsense, and found out
        r.player.game_keys = text_keys("\x1b");  // Esc ends games 1 and 3, any key game 2
        bool again = true;
        try {
            again = run_play_through(r.p);
        } catch (const QuitRequested&) {
            // The player itself throws QuitRequested after 50 panel waits, so a panel that keeps
            // asking ends up here and the remaining cases still run.
            ADD_FAILURE() << c.what << ": the play-through did not end";
            continue;
        }
        EXPECT_FALSE(again) << c.what;
        // All the keys are queued at the first wait, so a second wait means they ran out before
        // the panel had its answers.
        EXPECT_EQ(r.player.panel_waits, 1) << c.what << ": the panel asked for more than was typed";
        EXPECT_EQ(r.p.setup.player_name, c.name) << c.what;
        EXPECT_EQ(r.p.setup.sound_on, c.sound) << c.what;
        EXPECT_EQ(r.p.setup.game_number, c.game) << c.what;
        EXPECT_EQ(r.player.bells, c.bells) << c.what;
        // ASSERT, not EXPECT, because games[0] is read next; a failure here leaves the whole test,
        // later cases included.
        ASSERT_EQ(r.player.games.size(), 1u) << c.what;
        EXPECT_EQ(r.player.games[0].game, c.game) << c.what;

        const int score = r.p.play.score;
        ASSERT_EQ(r.player.points_screens.size(), 2u) << c.what;
        // Before play the newcomer counts as 0 points and comes last: in game 1 the order is 40,
        // 30, 0.
        expect_listing(r.player.points_screens[0], c.game, ranked(c.game, c.name, 0), std::string(c.what) + ", before");
        expect_listing(r.player.points_screens[1], c.game, ranked(c.game, c.name, score),
                       std::string(c.what) + ", after");
        // The listings compare only eight characters; this compares the full name, such as all 255
        // of the thousand-key case.
        expect_table(r.p.scores, c.game, ranked(c.game, c.name, score), c.what);
    }
}

}  // namespace
}  // namespace zk
