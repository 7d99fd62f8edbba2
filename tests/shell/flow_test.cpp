#include <gtest/gtest.h>

#include "machine/machine.h"
#include "shell/program.h"
#include "support/game_time_host.h"

namespace zk {
namespace {

struct FlowFixture {
    testing::GameTimeHost host;
    Machine m{host};
    Program p{m};
    explicit FlowFixture(int game) {
        host.set_time_limit(600);
        m.screen.set_screen_mode(13);
        p.setup.game_number = static_cast<std::int16_t>(game);
        p.setup.sound_on = 0;
        set_up_play_screen(p);
    }
};

TEST(MainLoop, EscDuringTheFirstPassEndsAfterOneStep) {
    for (int game : {1, 3}) {
        FlowFixture f(game);
        const double start = f.m.pacer.now();
        f.host.queue_key("x");  // any other key is taken and dropped
        f.host.queue_key("\x1b");
        f.m.pacer.advance(1.0 / 60);  // let the host deliver the keys
        run_main_loop(f.p);
        EXPECT_EQ(f.p.play.score, 0);
        EXPECT_LT(f.m.pacer.now() - start, 5.0) << game;
        EXPECT_EQ(f.m.poll_key(), "") << game;
    }
}

TEST(MainLoop, TimeOutComesAfterAboutFiftyNineAndAHalfSeconds) {
    for (int game : {1, 3}) {
        FlowFixture f(game);
        run_main_loop(f.p);
        const double played = f.m.play_clock() - f.p.play.start_time;
        EXPECT_GE(played, 59.4) << game;
        EXPECT_LT(played, 61.5) << game;
        EXPECT_LE(f.p.play.time_left, 0);
        // The cursor and colour are set for the time even in the pass that ends the game.
        EXPECT_EQ(f.m.screen.text_row(), 25);
        EXPECT_EQ(f.m.screen.text_col(), 23);
        EXPECT_EQ(f.m.screen.text_colour(), 37);
    }
}

}  // namespace
}  // namespace zk
