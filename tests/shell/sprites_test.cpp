// The sprite set made before any screen against what the screens capture in a play-through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "games/play_field.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/game_time_host.h"

namespace zk {
namespace {

const SpriteId kAll[] = {SpriteId::donut,
                         SpriteId::ball,
                         SpriteId::ball_eraser,
                         SpriteId::funnel_opens_right,
                         SpriteId::funnel_opens_left,
                         SpriteId::funnel_opens_up,
                         SpriteId::donut_upper,
                         SpriteId::donut_lower};

// The screens of a play-through up to the game's set-up, capturing into an empty set; the
// screen holds junk first where the flow would have left an earlier game's picture.
Sprites captured_by_the_screens(int game) {
    testing::GameTimeHost host;
    Machine m(host);
    Program p(m);
    p.sprites = Sprites{};
    p.setup.game_number = static_cast<std::int16_t>(game);
    p.setup.player_name = "Ada";
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.fill_box(0, 0, 319, 199, 77);
    m.screen.clear_screen();
    m.key(" ");
    show_title_screen(m, p.sprites);
    show_instructions_screen(m, p.sprites, p.setup);
    m.key(" ");
    show_points_screen(m, p.sprites, p.scores, game, 0, p.setup.player_name);
    set_up_play_screen(p);
    return p.sprites;
}

TEST(Sprites, MadeBeforeAnyScreenAreTheImagesTheScreensCapture) {
    const Sprites made = make_sprites();
    for (int game = 1; game <= 3; ++game) {
        const Sprites captured = captured_by_the_screens(game);
        for (SpriteId id : kAll) {
            // Only game 3's set-up captures the small donuts.
            if (game != 3 && (id == SpriteId::donut_upper || id == SpriteId::donut_lower)) continue;
            EXPECT_EQ(made[id].bytes(), captured[id].bytes()) << "game " << game << " sprite " << static_cast<int>(id);
        }
    }
}

TEST(Sprites, EveryMadeImageHasItsSizeAndShape) {
    const Sprites s = make_sprites();
    const struct {
        SpriteId id;
        int w, h;
    } sizes[] = {{SpriteId::donut, 105, 89},
                 {SpriteId::ball, 33, 29},
                 {SpriteId::ball_eraser, 33, 29},
                 {SpriteId::funnel_opens_right, 72, 61},
                 {SpriteId::funnel_opens_left, 72, 61},
                 {SpriteId::funnel_opens_up, 63, 61},
                 {SpriteId::donut_upper, 85, 61},
                 {SpriteId::donut_lower, 85, 61}};
    for (const auto& k : sizes) {
        EXPECT_EQ(s[k.id].width(), k.w) << static_cast<int>(k.id);
        EXPECT_EQ(s[k.id].height(), k.h) << static_cast<int>(k.id);
        int ink = 0;
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) ink += s[k.id].at(x, y) != 0;
        // Only the eraser is all background.
        EXPECT_EQ(ink == 0, k.id == SpriteId::ball_eraser) << static_cast<int>(k.id);
    }
    EXPECT_EQ(s.ball.at(16, 14), 0);  // the ball's centre pixel, (17, 20) when drawn
    EXPECT_EQ(s.donut_upper.bytes(), s.donut_lower.bytes());
}

// The end screen shown first, on a program's own sprites, slides the funnels in as it does after
// the points screen.
TEST(Sprites, NoScreenReliesOnAnotherBeingShownFirst) {
    auto end_screen = [](bool points_screen_first) {
        testing::GameTimeHost host;
        Machine m(host);
        Program p(m);
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        if (points_screen_first) {
            m.key(" ");
            show_points_screen(m, p.sprites, p.scores, 2, 0, "Ada");
        }
        m.key(" ");
        show_end_screen(m, p.sprites, 12);
        return std::vector<std::uint8_t>(m.screen.pixels(), m.screen.pixels() + Screen::kWidth * Screen::kHeight);
    };
    EXPECT_EQ(end_screen(false), end_screen(true));
}

}  // namespace
}  // namespace zk
