// The frontend's picture and notices: the game's screen as a picture with its blink, laid out in
// the output, the paused look and the host's line over it, shown only when something changed.
#pragma once
#include <cstdint>
#include <string>

#include "boundary/host.h"
#include "host/common/frontend_rules.h"
#include "host/common/notice.h"
#include "host/common/picture.h"
#include "host/common/platform.h"

namespace zk {

class PictureOutput {
public:
    PictureOutput(Platform& platform, Scaling scaling) : platform_(platform), scaling_(scaling) {}

    // Shows the screen (dimmed with the pause bars when `paused`) if anything about it changed;
    // returns whether a frame went out.
    bool present(const Screen& s, bool paused);
    // Counts the frame that went out, at the host time it did.
    void shown_at(double host_time);

    void resized(int width, int height);
    void visibility(bool visible);
    // What was shown is lost, or its place changed: the next frame is drawn whole.
    void redraw_whole() { whole_ = true; }
    // The host's line over the picture, for a few seconds.
    void show_notice(const std::string& line, double now);
    // "paused" over the picture while the pause lasts, or gone.
    void pause_notice(bool on, double now);
    // When what is shown next changes by itself (a blink, a notice going); infinity when never.
    double next_change(double now) const;

    // The screen last presented, or null before the first.
    const Screen* last_screen() const { return last_screen_; }
    bool paused_look_shown() const { return paused_look_shown_; }
    const Picture& picture() const { return renderer_.picture(); }
    const Rect& letterbox() const { return letterbox_; }
    std::uint64_t pictures_drawn() const { return pictures_drawn_; }
    double first_picture_at() const { return first_picture_at_; }
    double largest_present_gap() const { return largest_gap_; }

private:
    const Picture& paused_picture(const Picture& picture);

    Platform& platform_;
    Scaling scaling_;
    PictureRenderer renderer_;
    PictureKey shown_key_;  // what the picture last shown was made of
    OutputPainter painter_;
    int out_w_ = 0, out_h_ = 0;
    Rect letterbox_;
    bool whole_ = true, visible_ = true;
    bool paused_look_shown_ = false;  // the last frame had the paused look
    Picture paused_picture_;
    const Screen* last_screen_ = nullptr;
    OnScreenNotice notice_;
    bool notice_shown_ = false;  // the last frame showed it
    std::uint64_t pictures_drawn_ = 0;
    double first_picture_at_ = -1, last_present_ = -1, largest_gap_ = 0;
};

}  // namespace zk
