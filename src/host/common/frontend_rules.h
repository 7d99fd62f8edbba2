// The frontend's rules as pure functions, each tested by a table (blink, letterboxing, host keys,
// the gamepad), and the processor's scaler for adapters that draw into a buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/picture.h"
#include "host/common/platform.h"

namespace zk {

// --- the rules as pure functions, each tested by a table -----------------------------------------

// The VGA's blink at game-independent host time t: the cursor changes every 8 frames of a 70.086
// Hz refresh, blinking characters every 16 (about 2 Hz). And when the phases next change.
Phases blink_phases(double t);
double next_blink_change(double t);

enum class Scaling { sharp, integer };

// Where a picture of pic_w x pic_h goes in an output of out_w x out_h, shown at 4:3: the largest
// such rectangle, centred (sharp); or (integer) the largest whole multiple of the picture's height
// whose width at 4:3 fits, bigger borders (every row then the same whole number of rows). Never
// larger than 4096 x 3072.
Rect letterbox(int out_w, int out_h, int pic_w, int pic_h, Scaling scaling);
// Where a window of want_w x want_h (its inside, without the frame) goes on a screen whose usable
// part (without panels, and without the frame the window manager adds) is `usable`: as asked where
// it fits, else the largest of its shape that does, at least 1 x 1; centred in the usable part,
// never above or left of it. Used at start and whenever the screen changes size.
Rect window_on_screen(int want_w, int want_h, const Rect& usable);
// The GPU's two steps for that rectangle.
SharpSteps sharp_steps(int pic_w, int pic_h, const Rect& box);

// The host's own keys: they never reach the game.
enum class HostKey { none, fullscreen, release_pointer, screenshot, mute, volume_down, volume_up, pause };
// Alt+Enter and F11 (alone): fullscreen; Ctrl+F10: release the pointer; Ctrl+F5 or PrintScreen
// (any modifiers): screenshot; Ctrl+F8: mute; Ctrl+F11, Ctrl+F12: volume; Pause: pause.
HostKey host_key(KeyId key, unsigned mods);
// Whether holding the key repeats its action (the volume steps do).
inline bool repeats(HostKey k) { return k == HostKey::volume_down || k == HostKey::volume_up; }
// The game's poll_key code for a key without a character in text input; empty for others.
std::string key_code_for(KeyId key, unsigned mods);

// The gamepad as the mouse and a few keys. The stick (past a dead zone) and the d-pad move the
// pointer at a speed that grows the longer it is pushed, in pointer units per second of host
// time; A is the left button, B the right, Start Enter, Back Esc, X "Y" and Y "N". Outside play
// (`playing` false) the d-pad types what the control panel asks for that no other button gives:
// left "1", up "2", right "3" (the game's number), down Backspace (a digit typed by mistake).
struct PadAction {
    int button = -1;  // mouse button 0/1, or -1
    std::string key;  // a poll_key code, or empty
};
PadAction pad_action(PadButton b, bool playing);
// How far a stick's axis (-1..1) is pushed past its dead zone, 0..1.
double pad_push(double axis);
// The pointer's speed (units per second) for a push of 0..1 held for `held` seconds.
double pad_pointer_speed(double push, double held);
// One pad's pointer: the d-pad (a full push) or else the stick moves it at pad_pointer_speed for
// how long it has been pushed; whole units go out, the fraction is carried to the next step.
class PadPointer {
public:
    // The motion for a step of `dt` seconds ending at host time `now`; dpad -1, 0 or 1, stick -1..1.
    int step(int dpad, double stick, double now, double dt);

private:
    double held_since_ = -1, carry_ = 0;
};

// --- the processor's scaler, for adapters that draw into a buffer ---------------------------------

class OutputPainter {
public:
    // Writes into `out` (the frame's out_w x out_h, `pitch` pixels apart) what changed since the
    // last paint: the letterboxed picture's changed boxes, and the black borders when the frame
    // is whole. `written` gets the rectangles written, for the adapter to push out.
    void paint(const Frame& frame, std::uint32_t* out, int pitch, std::vector<Rect>& written);

private:
    SharpScaler scaler_;
    std::vector<Box> boxes_;
};

}  // namespace zk
