#include "host/sdl/picture_out.h"

#include <algorithm>
#include <cmath>

#include "host/sdl/window.h"

namespace zk {
namespace {

// The picture is never drawn larger than this, whatever the window's size (X lets another
// program make a window 32000 pixels wide): the textures and the scaler's rows stay within
// 4096 x 3072 pixels, 48 MB each, and a larger window shows the picture centred in black.
constexpr int kMaxPictureWidth = 4096, kMaxPictureHeight = 3072;

// The largest 4:3 rectangle centred in the output, up to the size above.
SDL_Rect letterbox(int out_w, int out_h) {
    SDL_Rect r;
    if (static_cast<long long>(out_w) * 3 > static_cast<long long>(out_h) * 4) {
        r.h = out_h;
        r.w = static_cast<int>(std::lround(out_h * 4.0 / 3.0));
    } else {
        r.w = out_w;
        r.h = static_cast<int>(std::lround(out_w * 3.0 / 4.0));
    }
    if (r.w > kMaxPictureWidth || r.h > kMaxPictureHeight) r.w = kMaxPictureWidth, r.h = kMaxPictureHeight;
    r.x = (out_w - r.w) / 2;
    r.y = (out_h - r.h) / 2;
    return r;
}

}  // namespace

PictureOut::PictureOut(const SdlWindow& window)
    : renderer_(window.renderer()),
      gpu_scaling_(window.gpu_scaling()),
      texture_format_(window.texture_format()) {}

PictureOut::~PictureOut() { drop_textures(); }

void PictureOut::drop_textures() {
    for (SDL_Texture** t : {&sized_, &scaled_, &source_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    source_w_ = source_h_ = scaled_w_ = scaled_h_ = sized_w_ = sized_h_ = 0;
}

void PictureOut::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: redraw_ = true; break;
                default: break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            drop_textures();  // every texture is lost: they are made again for the next picture
            [[fallthrough]];
        case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
        default: break;
    }
}

bool PictureOut::show(const Screen& s, Phases phases) {
    if (!redraw_ && picture_key(s, phases, pictures_.has_blinking()) == key_) return false;
    pictures_.update(s, phases);
    key_ = picture_key(s, phases, pictures_.has_blinking());
    draw();
    redraw_ = false;
    return true;
}

SDL_Texture* PictureOut::texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access,
                                 SDL_ScaleMode mode, bool& fresh) {
    fresh = false;
    if (tex && w == want_w && h == want_h) return tex;
    if (tex) SDL_DestroyTexture(tex);
    tex = SDL_CreateTexture(renderer_, texture_format_, access, want_w, want_h);
    w = tex ? want_w : 0, h = tex ? want_h : 0;
    if (tex) SDL_SetTextureScaleMode(tex, mode);
    fresh = tex != nullptr;
    return tex;
}

void PictureOut::draw() {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect dst = letterbox(std::max(out_w, 1), std::max(out_h, 1));
    shown_ = dst;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (gpu_scaling_) {
        SDL_RenderClear(renderer_);
        source_whole_ = scale_by_gpu(dst);
    } else if (dst.x > 0 && dst.y > 0) {  // bars on every side: a picture at its largest
        SDL_RenderClear(renderer_);
        sized_whole_ = scale_here(dst);
    } else {
        // Only the bars: the picture covers the rest.
        const SDL_Rect bars[2] = {dst.x > 0 ? SDL_Rect{0, 0, dst.x, out_h} : SDL_Rect{0, 0, out_w, dst.y},
                                  dst.x > 0 ? SDL_Rect{dst.x + dst.w, 0, out_w - dst.x - dst.w, out_h}
                                            : SDL_Rect{0, dst.y + dst.h, out_w, out_h - dst.y - dst.h}};
        SDL_RenderFillRects(renderer_, bars, 2);
        sized_whole_ = scale_here(dst);
    }
    SDL_RenderPresent(renderer_);
}

// Scaled here, straight into a texture of the window's size: a plain copy for the renderer. Of a
// texture that holds the last picture only what changed is scaled again.
bool PictureOut::scale_here(const SDL_Rect& dst) {
    bool fresh = false;
    SDL_Texture* t =
        texture(sized_, sized_w_, sized_h_, dst.w, dst.h, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest, fresh);
    if (!t) return false;
    const Picture& picture = pictures_.picture();
    scaler_.prepare(picture, dst.w, dst.h, fresh || !sized_whole_ ? nullptr : &pictures_.changed(), boxes_);
    for (const Box& b : boxes_) {
        const SDL_Rect part{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t, &part, &pixels, &pitch) != 0) return false;
        scaler_.draw(b, static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(t);
    }
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
    return true;
}

bool PictureOut::scale_by_gpu(const SDL_Rect& dst) {
    const Picture& picture = pictures_.picture();
    const int pw = picture.width, ph = picture.height;
    bool fresh = false;
    SDL_Texture* src =
        texture(source_, source_w_, source_h_, pw, ph, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest, fresh);
    if (!src) return false;
    const int pitch = pw * static_cast<int>(sizeof(std::uint32_t));
    bool whole = true;
    if (fresh || !source_whole_) {
        whole = SDL_UpdateTexture(src, nullptr, picture.argb.data(), pitch) == 0;
    } else {
        for (const Box& b : pictures_.changed()) {
            const SDL_Rect part{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
            const std::uint32_t* from = picture.argb.data() + static_cast<std::size_t>(b.y0) * pw + b.x0;
            whole = SDL_UpdateTexture(src, &part, from, pitch) == 0 && whole;
        }
    }
    // Sharp pixels at any size: blow the picture up by whole numbers to at least the window's
    // size with nearest sampling, then smooth it down the last fraction. Whole-number sizes need
    // only the first step.
    const int kx = std::max(1, (dst.w + pw - 1) / pw), ky = std::max(1, (dst.h + ph - 1) / ph);
    bool drawn = false;
    if (pw * kx != dst.w || ph * ky != dst.h) {
        SDL_Texture* big = texture(scaled_, scaled_w_, scaled_h_, pw * kx, ph * ky, SDL_TEXTUREACCESS_TARGET,
                                   SDL_ScaleModeLinear, fresh);
        if (big && SDL_SetRenderTarget(renderer_, big) == 0) {
            SDL_RenderCopy(renderer_, src, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            drawn = SDL_RenderCopy(renderer_, big, nullptr, &dst) == 0;
        }
    }
    if (!drawn) SDL_RenderCopy(renderer_, src, nullptr, &dst);
    return whole;
}

}  // namespace zk
