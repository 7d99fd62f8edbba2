// Input from devices the program shares with the program around it: a touch screen as a touchpad,
// and keys when a frontend around the game (a browser) has shortcuts and keys of its own.
#pragma once
#include <vector>

#include "host/common/platform.h"

namespace zk {

// What a frontend around the program (a browser) keeps for itself, each then not the kit's: its
// shortcuts (Ctrl, Alt or Cmd with keys that are not the kit's) and the screenshot keys.
struct FrontendOwns {
    bool shortcuts = false;
    bool screenshots = false;
};

// Whose a key is when the frontend around the program keeps some for itself (`FrontendOwns`).
struct KeyClaim {
    bool kit = false;       // the kit gets it (a host key, or the game's)
    bool frontend = false;  // the frontend's own action goes on too (a browser's default)
};
// `character`: the key types one (it arrives as Text). Ctrl, Alt or Cmd with a character, Cmd
// with anything, and Ctrl or Alt with a key that is not one of the kit's (Ctrl+F-keys, Alt+Enter)
// are the frontend's shortcuts when it keeps them; AltGr (Ctrl+Alt without Cmd) types. The
// screenshot keys are the frontend's when it keeps screenshots. The F-keys reach the game and the
// frontend both, but F11 and Ctrl+F-keys, which are the kit's alone.
KeyClaim claim_key(KeyId key, unsigned mods, bool character, const FrontendOwns& owns);

// A touch screen as a touchpad. The first finger drags (relative motion, as a mouse would move),
// a quick tap is a click in play, nothing in line entry (the soft keyboard comes up there) and
// Space outside play (every other screen waits for a key), a finger held still for kHoldSeconds
// is the left button until it lifts, and a second finger the right one for as long as it stays.
class TouchPad {
public:
    // What the fingers mean for the game, as they mean it.
    class Meaning {
    public:
        virtual ~Meaning() = default;
        virtual void motion(int dx) = 0;
        virtual void button(int which, bool down) = 0;
        virtual void space() = 0;  // a key: Space
    };

    static constexpr double kHoldSeconds = 0.2;
    static constexpr double kTapTravel = 8;  // how far (in the touch's units) a tap may travel

    struct Context {
        bool playing = false;
        bool line_entry = false;
    };
    // Tells `out` what the finger's change means. A finger held long enough before it became a
    // button by then.
    void touch(const TouchPoint& p, const Context& c, Meaning& out);
    // The held finger becomes the left button once held long enough: at every poll.
    void hold(double now, Meaning& out);
    // Lets go every button a finger holds (the focus went); the fingers still count.
    void release(Meaning& out);

private:
    struct Finger {
        int id = -1;
        double x = 0, y = 0;  // last position
        double moved = 0;     // distance since it came down
        double carry = 0;     // motion across not yet sent (less than a whole unit)
        double began = 0;
        bool button = false;  // it holds a button down
        int which = 0;        // 0 the first finger (left), 1 a second (right)
        bool spent = false;   // let go for the focus: neither a tap nor a button until it lifts
    };
    std::vector<Finger> fingers_;
};

}  // namespace zk
