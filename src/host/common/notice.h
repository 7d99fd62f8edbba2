// A line of the host's own (the volume, mute, a screenshot saved or refused, paused) shown for a
// moment over the output's picture: drawn into the output's pixels by the host, never into the
// game's Screen, so screenshots, recordings and replays hold the game's pixels alone.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "host/common/picture.h"

namespace zk {

// Tells the player a line of the host's: `terminal_line` whole on the terminal (with the program's
// name), `picture_line` over the picture (nothing there when it is empty).
using TellPlayer = std::function<void(const std::string& terminal_line, const std::string& picture_line)>;

class OnScreenNotice {
public:
    static constexpr double kSeconds = 1.5;
    // The band's darkening: the picture shows through at (256 - kShade) / 256.
    static constexpr std::uint32_t kShade = 176;

    // Shows `text` (UTF-8; characters outside code page 437 are left out) from `now` for
    // `seconds`. The text already showing only lasts longer, and false says so: the host tells
    // its terminal line only for a change (true), not for every repeat of a held key.
    bool show(const std::string& text, double now, double seconds = kSeconds);
    void clear() { until_ = -1; }
    bool visible(double now) const { return now < until_ && !glyphs_.empty(); }
    const std::string& text() const { return text_; }
    // When what is drawn next changes (the notice goes); infinity when nothing shows.
    double next_change(double now) const { return visible(now) ? until_ : std::numeric_limits<double>::infinity(); }

    // The box of the output it covers at `now`, for an output of out_w x out_h with the picture in
    // `viewport` (the letterbox): a band across the top of the viewport; empty when nothing shows.
    // A renderer draws that box again from the picture once the notice has gone.
    Box box(int out_w, int out_h, const Box& viewport, double now) const;
    // Draws it over the output's pixels (0xAARRGGBB, `pitch` pixels from row to row): the band
    // darkened, the text in white, in the 8 x 8 font at the size of the game's own lettering
    // (smaller if the line would not fit). Touches nothing outside box(); returns it.
    Box draw(std::uint32_t* pixels, int out_w, int out_h, int pitch, const Box& viewport, double now) const;
    // The same as a layer for a renderer that blends on a GPU: box()'s pixels alone, written from
    // `layer`'s top left, the band black with alpha kShade and the text opaque white.
    void draw_layer(std::uint32_t* layer, int pitch, int out_w, int out_h, const Box& viewport, double now) const;

private:
    struct Layout {
        Box band;
        int scale = 0;  // output pixels per font pixel
        int text_x = 0, text_y = 0;
        std::size_t shown = 0;  // the characters that fit
    };
    Layout layout(int out_w, int out_h, const Box& viewport) const;
    template <class Put>
    void paint(const Layout& l, Put put) const;

    std::string text_;
    std::string glyphs_;  // the text in code page 437
    double until_ = -1;
};

}  // namespace zk
