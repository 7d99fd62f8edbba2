// What a screen asks, in words, read from the real program's screens as a player goes through them
// once: every line it asks for, the score and the time left at the end, the table, PLAY MORE?.
#include "host/common/screen_words.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "input/keyboard.h"
#include "screen/screen.h"
#include "support/game_time_host.h"

namespace zk {
namespace {

// A player who answers each screen that waits with the next of its answers, and writes down what
// the words said whenever they changed.
class Listener final : public testing::GameTimeHost {
public:
    explicit Listener(std::vector<std::string> answers) : answers_(std::move(answers)) { set_time_limit(600); }
    void playing(bool on) override {
        if (playing_ && !on && screen()) words_.game_over(*screen());
        playing_ = on;
        // Esc ends the game once it has run a little: a score of 0 and the seconds left.
        if (on) esc_at_ = now() + 2;
    }
    void pump(InputSink& sink, PumpReason why) override {
        if (screen()) note(words_.say(*screen(), {playing_, why == PumpReason::waiting_for_key, false}));
        if (playing_ && esc_at_ >= 0 && now() >= esc_at_ && keys_queued() == 0) {
            queue_key(std::string(1, keys::kEsc));
            esc_at_ = -1;
        }
        // A screen that waits, or one that shows pictures until a key (the demo) for 10 s.
        const bool asks = why == PumpReason::waiting_for_key || (!playing_ && now() > answered_at_ + 10);
        if (asks && keys_queued() == 0 && next_ < answers_.size()) {
            answered_at_ = now();
            const std::string& a = answers_[next_++];
            const bool enter = !a.empty() && a.back() == '\n';
            queue_text(enter ? a.substr(0, a.size() - 1) : a);
            if (enter) queue_key(std::string(1, keys::kEnter));
        }
        GameTimeHost::pump(sink, why);
    }
    std::vector<std::string> said;

private:
    void note(const std::string& words) {
        if (said.empty() || said.back() != words) said.push_back(words);
    }
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    ScreenWords words_;
    bool playing_ = false;
    double esc_at_ = -1;
    double answered_at_ = 0;
};

bool said(const std::vector<std::string>& all, const std::string& part) {
    for (const auto& s : all)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

std::string all_of(const std::vector<std::string>& said) {
    std::string out;
    for (const auto& s : said) out += "  " + s + "\n";
    return out;
}

TEST(ScreenWords, EachScreenSaysWhatItAsksAndWhatThePlayerScored) {
    // Title, introduction, the three entries, the instructions, the demo's points, then after game
    // 1 the score, the table and PLAY MORE? (no), and the closing notice.
    Listener player({" ", " ", "Bo\n", "y\n", "1\n", " ", " ", " ", " ", "n", " "});
    std::ostringstream err;
    EXPECT_EQ(run_program(player, err), 0) << err.str();
    const auto& s = player.said;
    struct Case {
        const char* part;
    } cases[] = {
        {"The picture waits: press a key to go on."},
        {"The game asks \"First Name:\": type the answer, then Enter."},
        {"The game asks \"Sound (Y/N):\": type the answer, then Enter."},
        {"The game asks \"Game # (1-3):\": type the answer, then Enter."},
        {"A game is being played."},
        {"Your score: 0 (at the end: ZUN KORBA TIME = 5"},  // Esc after 2 s of 60: 5x seconds left
        {"High scores: GAME 1 "},
        {" Bo 0 Points"},
        {"PLAY MORE? Y plays again; any other key ends the game."},
        {"THANK YOU FOR PLAYING"},
    };
    for (const Case& c : cases) EXPECT_TRUE(said(s, c.part)) << "never said \"" << c.part << "\"; said:\n" << all_of(s);
}

TEST(ScreenWords, PausedSaysSoAndTheSameMomentSaysTheSame) {
    Screen screen;
    ScreenWords words;
    EXPECT_EQ(words.say(screen, {true, false, true}), "Paused: press a key to go on.");
    EXPECT_EQ(words.say(screen, {false, true, true}), "Paused: press a key to go on.");
    // A screen that waits after a game but shows no score is no score screen; asked twice, the
    // same words (reading moves on only with the screen).
    screen.locate(12, 24);
    screen.print_text("= 7", Line::end);
    words.game_over(screen);
    const std::string first = words.say(screen, {false, true, false});
    EXPECT_EQ(first, "Your score: 7. Press a key to go on.");
    EXPECT_EQ(words.say(screen, {false, true, false}), first);
}

}  // namespace
}  // namespace zk
