#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/input_queue.h"

namespace zk {
namespace {

// What reaches the game, one line per call; it reads the buttons when told to, and a read sees
// what is down then, as the mouse driver's does.
class Recorder final : public InputSink {
public:
    bool key(const std::string& code) override {
        calls.push_back("key " + code);
        return true;
    }
    bool keys_waiting() const override { return false; }
    void mouse_motion(int dx) override { calls.push_back("motion " + std::to_string(dx)); }
    void mouse_button(int button, bool down) override {
        calls.push_back(std::string(down ? "press " : "release ") + std::to_string(button));
        if (down) seen_ &= ~(1 << button);
        down_ = down ? down_ | 1 << button : down_ & ~(1 << button);
    }
    bool mouse_button_seen(int button) const override { return (seen_ & (1 << button)) != 0; }
    std::uint64_t mouse_motion_taken() const override { return 0; }
    void read() { seen_ |= down_; }
    std::vector<std::string> calls;

private:
    int down_ = 0, seen_ = 0;
};

// Delivers, with a read after each delivery, until nothing is left (a few pumps at most).
void deliver_all(InputQueue& q, Recorder& r) {
    for (int pump = 0; pump < 5 && !q.empty(); ++pump) q.deliver(r), r.read();
}

TEST(InputQueue, WhatReachesTheGame) {
    const struct Case {
        const char* what;
        std::function<void(InputQueue&)> events;
        std::vector<std::string> calls;
    } cases[] = {
        {"motion in a row is summed, in order with keys",
         [](InputQueue& q) { q.motion(3), q.motion(-1), q.key("a"), q.motion(0), q.motion(2); },
         {"motion 2", "key a", "motion 2"}},
        {"a release whose press never reached the game is dropped",
         [](InputQueue& q) { q.button(1, false), q.button(0, true), q.button(0, false); },
         {"press 0", "release 0"}},
        {"a swallowed click reaches it neither pressed nor released",
         [](InputQueue& q) { q.swallow_click(0), q.button(0, true), q.button(0, false), q.button(0, true); },
         {"press 0"}},
        {"held buttons are let go when the pointer leaves, once",
         [](InputQueue& q) {
             q.button(0, true), q.button(2, true), q.release_held_buttons(), q.release_held_buttons(),
                 q.button(0, false);
         },
         {"press 0", "press 2", "release 0", "release 2"}},
    };
    for (const Case& c : cases) {
        InputQueue q;
        Recorder r;
        c.events(q);
        deliver_all(q, r);
        EXPECT_EQ(r.calls, c.calls) << c.what;
        EXPECT_TRUE(q.empty()) << c.what;
    }
}

TEST(InputQueue, DeliveryCountsWhatItHandedOver) {
    InputQueue q;
    Recorder r;
    q.key("x"), q.key("y"), q.motion(-7), q.button(1, true), q.button(1, false);
    const InputQueue::Delivered d = q.deliver(r);
    EXPECT_EQ(d.keys, 2);
    EXPECT_EQ(d.motion, -7);
    EXPECT_EQ(d.presses, 1);
    EXPECT_EQ(q.deliver(r).keys, 0);
}

// A click of no length (its press and release handed over together) stays down until a read has
// seen it; a click spread over pumps is left to the game's own reads. Steps: P0/R0 press/release
// button 0, k a key, m3 motion, L the pointer leaves the game, r the game reads the buttons, | a
// pump (|w: one that waits for a key). `got` lists what each pump handed over (- nothing), pumps
// apart by " | ".
TEST(InputQueue, QuickClicksWaitForARead) {
    const struct Case {
        const char* what;
        const char* steps;
        const char* got;
    } cases[] = {
        {"a click handed over at once is released after a read", "P0 R0 | | r |", "press 0 | - | release 0"},
        {"a click over two pumps is the game's to miss", "P0 | R0 |", "press 0 | release 0"},
        {"a read before the press does not count", "P0 | r R0 P0 R0 | |", "press 0 | release 0 press 0 | -"},
        {"keys and motion are not held", "P0 R0 k m3 | m2 k |", "press 0 key a motion 3 | motion 2 key a"},
        {"button changes behind a held release keep their order", "P0 R0 P1 R1 | r | r |",
         "press 0 | release 0 press 1 | release 1"},
        {"a double tap is two clicks the game sees", "P0 R0 P0 R0 | r | r |",
         "press 0 | release 0 press 0 | release 0"},
        {"a button held while another is tapped", "P1 | P0 R0 R1 | r |", "press 1 | press 0 | release 0 release 1"},
        {"waiting for a key, the game reads no buttons", "P0 R0 |w", "press 0 release 0"},
        {"the pointer leaving the game lets go at once", "P0 L |", "press 0 release 0"},
        {"a pump that waits for a key lets the held release go", "P0 R0 | |w", "press 0 | release 0"},
    };
    for (const Case& c : cases) {
        InputQueue q;
        Recorder r;
        std::vector<std::string> pumps;
        std::istringstream steps(c.steps);
        for (std::string s; steps >> s;) {
            if (s[0] == 'P' || s[0] == 'R') q.button(s[1] - '0', s[0] == 'P');
            if (s == "k") q.key("a");
            if (s == "L") q.release_held_buttons();
            if (s[0] == 'm') q.motion(s[1] - '0');
            if (s == "r") r.read();
            if (s[0] == '|') {
                r.calls.clear();
                q.deliver(r, s == "|w" ? PumpReason::waiting_for_key : PumpReason::running);
                std::string got;
                for (const auto& call : r.calls) got += (got.empty() ? "" : " ") + call;
                pumps.push_back(got);
            }
        }
        std::string got;
        for (std::size_t i = 0; i < pumps.size(); ++i) got += (i ? " | " : "") + (pumps[i].empty() ? "-" : pumps[i]);
        EXPECT_EQ(got, c.got) << c.what;
        EXPECT_EQ(q.holding(), !q.empty()) << c.what;
    }
}

}  // namespace
}  // namespace zk
