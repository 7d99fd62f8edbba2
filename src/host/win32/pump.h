// Windows' messages taken on a fiber of their own. Moving or resizing the window (and holding its
// title bar) runs Windows' own loop inside the handling of one message until the mouse is let go;
// on the game's stack, that loop would stop the game. On a fiber, a timer of that loop hands the
// thread back to the game a slice at a time, and the game's next wait gives it back to the loop.
#pragma once
#include <windows.h>

namespace zk {

class MessagePump {
public:
    MessagePump();  // without fibers (none could be made), messages are taken plainly
    ~MessagePump();
    MessagePump(const MessagePump&) = delete;
    MessagePump& operator=(const MessagePump&) = delete;

    // Takes the messages waiting (each to its window's procedure); WM_QUIT sets `quit`. Inside
    // Windows' loop, which takes them itself, it only hands a long slice of the game back.
    void pump(bool& quit);
    // The game's wait inside Windows' loop: back to the loop until its timer's next tick; true
    // then. False outside the loop (the caller waits itself).
    bool yield_to_loop();

    // From the window's procedure: Windows' loop begins (WM_ENTERSIZEMOVE, WM_ENTERMENULOOP)
    // and ends; its timer ticks (WM_TIMER of kTimer).
    void loop_began(HWND hwnd);
    void loop_ended(HWND hwnd);
    void tick();
    static constexpr UINT_PTR kTimer = 0x5A4B;

private:
    static void CALLBACK run(void* self);
    void take_messages();
    void to_pump();
    void to_game();

    void* game_ = nullptr;  // the thread's own fiber, the game's
    void* pump_fiber_ = nullptr;
    bool converted_ = false;  // the thread was made a fiber here
    bool on_pump_ = false;    // the thread runs the pump's fiber (in a window procedure called by it)
    bool in_loop_ = false;
    bool quit_ = false;
    double slice_started_ = 0;
    LARGE_INTEGER frequency_{};
};

}  // namespace zk
