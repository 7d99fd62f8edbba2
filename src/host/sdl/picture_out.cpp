/*
 * Puts each frame into the window by one of two paths, chosen anew per frame by whether the window
 * has a renderer. With one, the picture lives in a texture that takes the changed boxes, and the
 * whole window is redrawn from it. Without one, the painter writes into the window's surface and
 * the rectangles it reports are sent out. Both build on what the last frame left behind, so a new
 * texture, a failed upload or another surface forces a whole picture.
 */
#include "host/sdl/picture_out.h"

#include <algorithm>

#include "host/common/frontend.h"
#include "host/common/notice.h"
#include "host/sdl/window.h"

namespace zk {

PictureOut::PictureOut(SdlWindow& window) : window_(window) {}

PictureOut::~PictureOut() {
    drop_textures();
    if (staging_) SDL_FreeSurface(staging_);
}

void PictureOut::drop_textures() {
    for (SDL_Texture** t : {&notice_, &scaled_, &source_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    source_w_ = source_h_ = scaled_w_ = scaled_h_ = notice_w_ = notice_h_ = 0;
}

void PictureOut::show(const Frame& f) {
    if (window_.renderer())
        show_by_gpu(f);
    else
        show_on_surface(f);
}

// Keeps one cached texture per slot and replaces it when the wanted size changes. Access and scale
// mode are applied only at creation, so a slot must be asked for with the same ones each time.
// When fresh is set the contents are undefined and must be filled before use. After a failure the
// slot is null with size 0, so the next call tries again.
SDL_Texture* PictureOut::texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access,
                                 SDL_ScaleMode mode, bool& fresh) {
    fresh = false;
    if (tex && w == want_w && h == want_h) return tex;
    if (tex) SDL_DestroyTexture(tex);
    tex = SDL_CreateTexture(window_.renderer(), SDL_PIXELFORMAT_ARGB8888, access, want_w, want_h);
    w = tex ? want_w : 0, h = tex ? want_h : 0;
    if (tex) SDL_SetTextureScaleMode(tex, mode);
    fresh = tex != nullptr;
    return tex;
}

void PictureOut::show_by_gpu(const Frame& f) {
    SDL_Renderer* r = window_.renderer();
    const Picture& picture = *f.picture;
    const int pw = picture.width, ph = picture.height;
    bool fresh = false;
    SDL_Texture* src =
        texture(source_, source_w_, source_h_, pw, ph, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest, fresh);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Without a texture the window still gets its black clear, not the remains of an older frame.
    if (!src) {
        SDL_RenderPresent(r);
        return;
    }
    const int pitch = pw * static_cast<int>(sizeof(std::uint32_t));
    bool whole = true;
    // The changed boxes are relative to the last picture, so they suffice only if the texture
    // holds all of it.
    if (fresh || !source_whole_ || f.whole) {
        whole = SDL_UpdateTexture(src, nullptr, picture.argb.data(), pitch) == 0;
    } else {
        for (const Box& b : *f.changed) {
            const SDL_Rect part{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
            // The source starts at the box's first pixel but keeps the full picture's pitch. In a
            // picture 320 wide, a box at x0 = 8, y0 = 2 starts at pixel 2 * 320 + 8 = 648.
            const std::uint32_t* from = picture.argb.data() + static_cast<std::size_t>(b.y0) * pw + b.x0;
            // The upload stands before the && so that one failed box does not stop the others.
            whole = SDL_UpdateTexture(src, &part, from, pitch) == 0 && whole;
        }
    }
    // A failure is remembered, and the next frame then uploads everything.
    source_whole_ = whole;
    const SDL_Rect dst{f.letterbox.x, f.letterbox.y, f.letterbox.w, f.letterbox.h};
    bool drawn = false;
    // The first copy enlarges by whole numbers with nearest sampling, the second fits the result
    // to the letterbox with linear sampling, so only the edges of the enlarged pixels blur. With
    // kx = 3, a picture 320 wide becomes 960 before it is fitted to, say, 1000.
    if (!f.steps.exact) {
        SDL_Texture* big = texture(scaled_, scaled_w_, scaled_h_, pw * f.steps.kx, ph * f.steps.ky,
                                   SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear, fresh);
        if (big && SDL_SetRenderTarget(r, big) == 0) {
            SDL_RenderCopy(r, src, nullptr, nullptr);
            SDL_SetRenderTarget(r, nullptr);
            drawn = SDL_RenderCopy(r, big, nullptr, &dst) == 0;
        }
    }
    // Serves exact steps, and also stands in when the enlarged texture could not be made or drawn.
    if (!drawn) SDL_RenderCopy(r, src, nullptr, &dst);
    if (f.notice) {
        // The host's line, blended over the picture from a layer of its own.
        const Box view{f.letterbox.x, f.letterbox.y, f.letterbox.x + f.letterbox.w, f.letterbox.y + f.letterbox.h};
        const Box b = f.notice->box(f.out_w, f.out_h, view, f.now);
        if (b.x1 > b.x0 && b.y1 > b.y0) {
            SDL_Texture* layer = texture(notice_, notice_w_, notice_h_, b.x1 - b.x0, b.y1 - b.y0,
                                         SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest, fresh);
            void* pixels = nullptr;
            int pitch_bytes = 0;
            if (layer && SDL_LockTexture(layer, nullptr, &pixels, &pitch_bytes) == 0) {
                f.notice->draw_layer(static_cast<std::uint32_t*>(pixels), pitch_bytes / 4, f.out_w, f.out_h, view,
                                     f.now);
                SDL_UnlockTexture(layer);
                SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
                const SDL_Rect at{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
                SDL_RenderCopy(r, layer, nullptr, &at);
            }
        }
    }
    SDL_RenderPresent(r);
}

void PictureOut::show_on_surface(const Frame& f) {
    written_.clear();
    SDL_Window* win = window_.sdl();
    SDL_Surface* s = SDL_GetWindowSurface(win);  // made again after a resize
    if (!s) return;
    if (s->w != f.out_w || s->h != f.out_h) {
        // Laid out for another size: the resize is on its way, and with it a whole frame.
        window_.size_changed();
        return;
    }
    // A surface other than the last one holds none of the earlier painting, so changes alone would
    // leave gaps.
    const bool whole = f.whole || s != last_surface_;
    last_surface_ = s;
    Frame frame = f;
    frame.whole = whole;
    const Uint32 format = s->format->format;
    // Both formats keep red, green and blue in the same bits of a 32-bit pixel, so the painter can
    // write them directly. It counts its pitch in pixels, hence the test for a multiple of 4
    // bytes.
    const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && s->pitch % 4 == 0;
    if (direct) {
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        f.painter->paint(frame, static_cast<std::uint32_t*>(s->pixels), s->pitch / 4, written_);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    } else {
        if (!staging_ || staging_->w != s->w || staging_->h != s->h) {
            if (staging_) SDL_FreeSurface(staging_);
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!staging_) return;
            SDL_SetSurfaceBlendMode(staging_, SDL_BLENDMODE_NONE);  // copied, not blended
            // A new staging surface has no earlier picture under the changes; afterwards it is
            // kept and takes partial paints.
            frame.whole = true;
        }
        f.painter->paint(frame, static_cast<std::uint32_t*>(staging_->pixels), staging_->pitch / 4, written_);
        for (const Rect& r : written_) {
            // SDL writes the clipped rectangle back into the destination, so that one is a
            // separate copy.
            SDL_Rect from{r.x, r.y, r.w, r.h}, to = from;
            SDL_BlitSurface(staging_, &from, s, &to);
        }
    }
    if (written_.empty()) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(written_.size());
    for (const Rect& r : written_) rects.push_back({r.x, r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(win, rects.data(), static_cast<int>(rects.size()));
}

// An empty vector is the sign of failure: w and h may already hold the size when reading the
// pixels fails.
std::vector<std::uint32_t> PictureOut::read_back(int& w, int& h) const {
    std::vector<std::uint32_t> px;
    w = h = 0;
    if (SDL_Renderer* r = window_.renderer()) {
        SDL_GetRendererOutputSize(r, &w, &h);
        px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) px.clear();
        return px;
    }
    SDL_Surface* s = SDL_GetWindowSurface(window_.sdl());
    if (!s) return px;
    w = s->w, h = s->h;
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) !=
        0)
        px.clear();
    return px;
}

}  // namespace zk
