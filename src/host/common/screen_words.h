// What a screen asks of the player, in words, for those who cannot see the picture (a page's live
// region): read from the screen's text and what the game is doing, never from its pixels.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

class Screen;

class ScreenWords {
public:
    struct Moment {
        bool playing = false;  // a game is in play
        bool waiting = false;  // the screen waits for a key
        bool paused = false;
        bool operator==(const Moment&) const = default;
    };
    // One sentence for the screen as it is now. Told in order (and game_over() at a game's end),
    // it also follows the game: the status line as play left it gives the time left and the score,
    // and the screen with no words after the points is the question whether to play more.
    // Asked again for the same screen at the same moment, it says the same.
    const std::string& say(const Screen& s, const Moment& m);
    // A game has just ended on this screen: its status line holds the time left and the score.
    void game_over(const Screen& s);

private:
    std::string words(const Screen& s, const Moment& m);

    enum class After { nothing, game, score, points };
    After after_ = After::nothing;
    std::string status_;  // the status line as play left it
    // What the words were said for.
    struct Seen {
        std::uint64_t screen = 0, version = 0;
        int row = 0, col = 0;
        bool line = false;
        Moment moment;
        bool operator==(const Seen&) const = default;
    };
    Seen seen_;
    std::string said_;
};

// The text of one row (1-based), blanks at both ends cut and runs of blanks made one.
std::string row_text(const Screen& s, int row);

}  // namespace zk
