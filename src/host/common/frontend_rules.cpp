// The kit's rules as pure functions: blink, letterbox and scaling geometry, the host's keys, the
// key table and the gamepad table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/common/frontend_rules.h"
#include "host/common/notice.h"
#include "input/keyboard.h"

namespace zk {
namespace {

// The VGA's blink counter runs at the refresh rate: the cursor changes every 8 frames, blinking
// characters every 16 (about 2 Hz).
constexpr double kVgaRefreshHz = 70.086;

// The picture is never drawn larger than this, whatever the output's size (X lets another program
// make a window 32000 pixels wide): the buffers behind it stay within 4096 x 3072 pixels, 48 MB
// each, and a larger output shows the picture centred in black.
constexpr int kMaxPictureWidth = 4096, kMaxPictureHeight = 3072;

// The gamepad: a stick pushed less than this is at rest; the pointer's speed at a full push, and
// how much faster it goes once held for kPadRampSeconds.
constexpr double kPadDeadZone = 0.2;
constexpr double kPadSlowSpeed = 240;  // pointer units per second
constexpr double kPadFastSpeed = 960;
constexpr double kPadRampSeconds = 0.6;

using namespace keys;

}  // namespace

Phases blink_phases(double t) {
    const auto frame = static_cast<long long>(std::floor(t * kVgaRefreshHz));
    return {((frame >> 4) & 1) == 0, ((frame >> 3) & 1) == 0};
}

double next_blink_change(double t) {
    const auto frame = static_cast<long long>(std::floor(t * kVgaRefreshHz));
    const long long changes_at = (frame / 8 + 1) * 8;
    // The first time at which blink_phases has moved on (and so later than t): the quotient may
    // fall a hair before it, and a wake there would show the old phase until the next one.
    double next = static_cast<double>(changes_at) / kVgaRefreshHz;
    while (static_cast<long long>(std::floor(next * kVgaRefreshHz)) < changes_at)
        next = std::nextafter(next, std::numeric_limits<double>::infinity());
    return next;
}

Rect letterbox(int out_w, int out_h, int pic_w, int pic_h, Scaling scaling) {
    out_w = std::max(out_w, 1), out_h = std::max(out_h, 1);
    const int room_w = std::min(out_w, kMaxPictureWidth), room_h = std::min(out_h, kMaxPictureHeight);
    Rect r;
    if (scaling == Scaling::integer && pic_w > 0 && pic_h > 0) {
        // Every row of the picture the same whole number of rows, the largest that fits with the
        // width at 4:3 of that height: still 4:3, and the columns (at 5/6 of a row's multiple for
        // 320 x 200) whole too where the multiple allows, as at 1600 x 1200.
        const auto width_at = [&](int k) { return static_cast<int>(std::lround(k * pic_h * 4.0 / 3.0)); };
        int k = room_h / pic_h;
        while (k >= 1 && width_at(k) > room_w) --k;
        if (k >= 1) {
            r.w = width_at(k), r.h = pic_h * k;
            r.x = (out_w - r.w) / 2, r.y = (out_h - r.h) / 2;
            return r;
        }
        // Too small for even one whole multiple: shown sharp.
    }
    if (static_cast<long long>(room_w) * 3 > static_cast<long long>(room_h) * 4) {
        r.h = room_h;
        r.w = static_cast<int>(std::lround(room_h * 4.0 / 3.0));
    } else {
        r.w = room_w;
        r.h = static_cast<int>(std::lround(room_w * 3.0 / 4.0));
    }
    r.x = (out_w - r.w) / 2;
    r.y = (out_h - r.h) / 2;
    return r;
}

Rect window_on_screen(int want_w, int want_h, const Rect& usable) {
    want_w = std::max(want_w, 1), want_h = std::max(want_h, 1);
    const int room_w = std::max(usable.w, 1), room_h = std::max(usable.h, 1);
    Rect r{0, 0, want_w, want_h};
    if (want_w > room_w || want_h > room_h) {
        // The same shape, as large as fits.
        if (static_cast<long long>(want_w) * room_h > static_cast<long long>(want_h) * room_w) {
            r.w = room_w;
            r.h = static_cast<int>(static_cast<long long>(want_h) * room_w / want_w);
        } else {
            r.h = room_h;
            r.w = static_cast<int>(static_cast<long long>(want_w) * room_h / want_h);
        }
        r.w = std::clamp(r.w, 1, room_w), r.h = std::clamp(r.h, 1, room_h);
    }
    r.x = usable.x + std::max(0, (room_w - r.w) / 2);
    r.y = usable.y + std::max(0, (room_h - r.h) / 2);
    return r;
}

SharpSteps sharp_steps(int pic_w, int pic_h, const Rect& box) {
    SharpSteps s;
    if (pic_w <= 0 || pic_h <= 0) return s;
    s.kx = std::max(1, (box.w + pic_w - 1) / pic_w);
    s.ky = std::max(1, (box.h + pic_h - 1) / pic_h);
    s.exact = pic_w * s.kx == box.w && pic_h * s.ky == box.h;
    return s;
}

HostKey host_key(KeyId key, unsigned mods) {
    const bool ctrl = (mods & kModCtrl) != 0;
    const bool alt = (mods & kModAlt) != 0;
    const bool other = (mods & (kModAlt | kModGui)) != 0;
    switch (key) {
        case KeyId::print_screen: return HostKey::screenshot;
        case KeyId::pause: return HostKey::pause;
        case KeyId::enter:
        case KeyId::kp_enter: return alt ? HostKey::fullscreen : HostKey::none;
        case KeyId::f10: return ctrl ? HostKey::release_pointer : HostKey::none;
        case KeyId::f11:
            if (!ctrl && !other) return HostKey::fullscreen;
            return ctrl && !other ? HostKey::volume_down : HostKey::none;
        default: break;
    }
    if (!ctrl || other) return HostKey::none;
    switch (key) {
        case KeyId::f5: return HostKey::screenshot;
        case KeyId::f8: return HostKey::mute;
        case KeyId::f12: return HostKey::volume_up;
        default: return HostKey::none;
    }
}

std::string key_code_for(KeyId key, unsigned mods) {
    auto ext = [](int scan) { return extended(scan); };
    switch (key) {
        case KeyId::enter:
        case KeyId::kp_enter: return std::string(1, kEnter);
        case KeyId::escape: return std::string(1, kEsc);
        case KeyId::backspace: return std::string(1, kBackspace);
        case KeyId::tab: return std::string(1, kTab);
        case KeyId::up: return ext(kScanUp);
        case KeyId::down: return ext(kScanDown);
        case KeyId::left: return ext(kScanLeft);
        case KeyId::right: return ext(kScanRight);
        case KeyId::home: return ext(kScanHome);
        case KeyId::end: return ext(kScanEnd);
        case KeyId::page_up: return ext(kScanPgUp);
        case KeyId::page_down: return ext(kScanPgDn);
        case KeyId::insert: return ext(kScanIns);
        case KeyId::del: return ext(kScanDel);
        case KeyId::f11: return ext(kScanF11);
        case KeyId::f12: return ext(kScanF12);
        default: break;
    }
    if (key >= KeyId::f1 && key <= KeyId::f10)
        return ext(kScanF1 + (static_cast<int>(key) - static_cast<int>(KeyId::f1)));
    // With Num Lock off the keypad's digits are the movement keys, as on a PC; with it on they
    // type digits through text input.
    if (mods & kModNumLock) return {};
    switch (key) {
        case KeyId::kp_7: return ext(kScanHome);
        case KeyId::kp_8: return ext(kScanUp);
        case KeyId::kp_9: return ext(kScanPgUp);
        case KeyId::kp_4: return ext(kScanLeft);
        case KeyId::kp_6: return ext(kScanRight);
        case KeyId::kp_1: return ext(kScanEnd);
        case KeyId::kp_2: return ext(kScanDown);
        case KeyId::kp_3: return ext(kScanPgDn);
        case KeyId::kp_0: return ext(kScanIns);
        case KeyId::kp_period: return ext(kScanDel);
        default: return {};
    }
}

PadAction pad_action(PadButton b, bool playing) {
    switch (b) {
        case PadButton::a: return {0, {}};
        case PadButton::b: return {1, {}};
        case PadButton::start: return {-1, std::string(1, kEnter)};
        case PadButton::back: return {-1, std::string(1, kEsc)};
        case PadButton::x: return {-1, "Y"};
        case PadButton::y: return {-1, "N"};
        default: break;
    }
    if (playing) return {};  // the d-pad steers, and no key of it ends game 2
    switch (b) {
        case PadButton::dpad_left: return {-1, "1"};
        case PadButton::dpad_up: return {-1, "2"};
        case PadButton::dpad_right: return {-1, "3"};
        case PadButton::dpad_down: return {-1, std::string(1, kBackspace)};
        default: return {};
    }
}

double pad_push(double axis) {
    const double a = std::abs(axis);
    if (a <= kPadDeadZone) return 0;
    return std::min(1.0, (a - kPadDeadZone) / (1.0 - kPadDeadZone));
}

double pad_pointer_speed(double push, double held) {
    if (push <= 0) return 0;
    const double ramp = std::clamp(held / kPadRampSeconds, 0.0, 1.0);
    return push * (kPadSlowSpeed + (kPadFastSpeed - kPadSlowSpeed) * ramp);
}

int PadPointer::step(int dpad, double stick, double now, double dt) {
    const double push = dpad != 0 ? 1.0 : pad_push(stick);
    if (push <= 0) {
        held_since_ = -1, carry_ = 0;
        return 0;
    }
    if (held_since_ < 0) held_since_ = now;
    const double direction = dpad != 0 ? dpad : (stick < 0 ? -1.0 : 1.0);
    carry_ += direction * pad_pointer_speed(push, now - held_since_) * dt;
    const auto whole = static_cast<int>(carry_);
    carry_ -= whole;
    return whole;
}

void OutputPainter::paint(const Frame& f, std::uint32_t* out, int pitch, std::vector<Rect>& written) {
    written.clear();
    const Rect& lb = f.letterbox;
    if (f.whole) {
        // Black around the picture: up to four bars.
        auto fill = [&](int x, int y, int w, int h) {
            if (w <= 0 || h <= 0) return;
            for (int r = y; r < y + h; ++r)
                std::fill_n(out + static_cast<std::ptrdiff_t>(r) * pitch + x, w, 0xFF000000u);
        };
        fill(0, 0, f.out_w, lb.y);
        fill(0, lb.y + lb.h, f.out_w, f.out_h - lb.y - lb.h);
        fill(0, lb.y, lb.x, lb.h);
        fill(lb.x + lb.w, lb.y, f.out_w - lb.x - lb.w, lb.h);
    }
    scaler_.prepare(*f.picture, lb.w, lb.h, f.whole ? nullptr : f.changed, boxes_);
    std::uint32_t* origin = out + static_cast<std::ptrdiff_t>(lb.y) * pitch + lb.x;
    for (const Box& b : boxes_) {
        scaler_.draw(b, origin + static_cast<std::ptrdiff_t>(b.y0) * pitch + b.x0, pitch);
        if (!f.whole) written.push_back({lb.x + b.x0, lb.y + b.y0, b.x1 - b.x0, b.y1 - b.y0});
    }
    if (f.notice) {
        // The band darkens what is under it, so the picture under it is drawn again first: a band
        // drawn over last frame's band would darken towards black frame by frame.
        const Box view{lb.x, lb.y, lb.x + lb.w, lb.y + lb.h};
        if (!f.whole) {
            const Box band = f.notice->box(f.out_w, f.out_h, view, f.now);
            const Box under{std::max(band.x0, view.x0) - lb.x, std::max(band.y0, view.y0) - lb.y,
                            std::min(band.x1, view.x1) - lb.x, std::min(band.y1, view.y1) - lb.y};
            if (under.x1 > under.x0 && under.y1 > under.y0)
                scaler_.draw(under, origin + static_cast<std::ptrdiff_t>(under.y0) * pitch + under.x0, pitch);
        }
        const Box b = f.notice->draw(out, f.out_w, f.out_h, pitch, view, f.now);
        if (!f.whole && b.x1 > b.x0 && b.y1 > b.y0) written.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    }
    if (f.whole) written.push_back({0, 0, f.out_w, f.out_h});
}

}  // namespace zk
