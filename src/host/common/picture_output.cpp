// The frontend's picture and notices.
#include "host/common/picture_output.h"

#include <algorithm>
#include <limits>

#include "screen/screen.h"

namespace zk {

bool PictureOutput::present(const Screen& s, bool paused) {
    last_screen_ = &s;
    const double now = platform_.now();
    // Measured before the early returns, so calls that draw nothing count too. A negative
    // last_present_ means there was no call before.
    if (last_present_ >= 0) largest_gap_ = std::max(largest_gap_, now - last_present_);
    last_present_ = now;
    if (!visible_) return false;  // hidden or minimised: nothing to show, the game goes on
    const Phases phases = blink_phases(now);
    const bool paused_look = paused;
    const bool notice = notice_.visible(now);
    if (notice != notice_shown_) whole_ = true;  // it came, or went: drawn again around it
    // Nothing differs from what was last shown, so neither the renderer nor the platform is
    // called.
    if (!whole_ && paused_look == paused_look_shown_ && picture_key(s, phases, renderer_.has_blinking()) == shown_key_)
        return false;
    renderer_.update(s, phases);
    // Taken again because update() may have changed has_blinking(), on which the key depends.
    shown_key_ = picture_key(s, phases, renderer_.has_blinking());
    const Picture& picture = renderer_.picture();
    const Rect box = zk::letterbox(out_w_, out_h_, picture.width, picture.height, scaling_);
    Frame f;
    f.picture = paused_look ? &paused_picture(picture) : &picture;
    f.changed = &renderer_.changed();
    // The renderer's boxes tell how the game's picture changed, not the dimmed one, so a paused
    // frame and the first one after it are drawn whole.
    f.whole = whole_ || box != letterbox_ || paused_look || paused_look_shown_;
    f.out_w = std::max(out_w_, 1), f.out_h = std::max(out_h_, 1);
    f.letterbox = box;
    f.steps = sharp_steps(picture.width, picture.height, box);
    f.painter = &painter_;
    f.notice = notice ? &notice_ : nullptr;
    f.now = now;
    platform_.show(f);
    notice_shown_ = notice;
    whole_ = false;
    paused_look_shown_ = paused_look;
    letterbox_ = box;
    return true;
}

void PictureOutput::shown_at(double host_time) {
    if (first_picture_at_ < 0) first_picture_at_ = host_time;
    ++pictures_drawn_;
}

void PictureOutput::resized(int width, int height) {
    out_w_ = width, out_h_ = height;
    whole_ = true;
}

void PictureOutput::visibility(bool visible) {
    visible_ = visible;
    // While hidden, present() returns before it draws, so the next visible frame is drawn in full.
    whole_ = true;
}

void PictureOutput::show_notice(const std::string& line, double now) {
    if (notice_.show(line, now)) whole_ = true;
}

void PictureOutput::pause_notice(bool on, double now) {
    notice_.show(on ? "paused" : "", now, on ? 1e9 : 0);  // shown while it lasts
    if (!on) notice_.clear();
    whole_ = true;
}

double PictureOutput::next_change(double now) const {
    double at = std::numeric_limits<double>::infinity();
    // Without a cursor or a blinking cell the phases change nothing, and only the notice can call
    // for a redraw; infinity means nothing will.
    if (shown_key_.show_cursor || renderer_.has_blinking()) at = next_blink_change(now);
    return std::min(at, notice_.next_change(now));
}

// The paused picture: the game's, dimmed, with two bars in the middle.
const Picture& PictureOutput::paused_picture(const Picture& picture) {
    paused_picture_ = picture;
    // Halves each channel at once: 0xFFFF8040 becomes 0xFF7F4020. The mask drops the bit each
    // channel would shift into its neighbour.
    for (std::uint32_t& p : paused_picture_.argb) p = 0xFF000000u | ((p >> 1) & 0x7F7F7Fu);
    const int w = paused_picture_.width, h = paused_picture_.height;
    const int bar_w = std::max(1, w / 40), bar_h = std::max(1, h / 6), gap = bar_w;
    // For 320 x 200 the bars are 8 wide and 33 high from row 83, at columns 148 to 155 and 164 to
    // 171, with 8 columns between. The max calls above keep a bar at least one pixel in size.
    const int y0 = (h - bar_h) / 2, x0 = w / 2 - gap / 2 - bar_w, x1 = w / 2 + (gap + 1) / 2;
    for (int y = y0; y < y0 + bar_h; ++y)
        for (int x = 0; x < bar_w; ++x) {
            paused_picture_.argb[static_cast<std::size_t>(y * w + x0 + x)] = 0xFFFFFFFFu;
            paused_picture_.argb[static_cast<std::size_t>(y * w + x1 + x)] = 0xFFFFFFFFu;
        }
    return paused_picture_;
}

}  // namespace zk
