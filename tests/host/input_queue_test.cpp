#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/common/input_queue.h"

namespace zk {
namespace {

// What reaches the game, one line per call.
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
    }
    std::vector<std::string> calls;
};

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
        q.deliver(r);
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

}  // namespace
}  // namespace zk
