#pragma once
#include <SDL.h>

#include <vector>

#include "host/common/platform.h"

namespace zk {

class SdlWindow;

// The kit's frames in the window. With a GPU: the picture at its own size in a texture (only its
// changed boxes uploaded), scaled in the kit's two steps into the letterbox. On the processor:
// the window's own surface, into which the kit's painter writes only what changed, and only
// those rectangles go out.
class PictureOut {
public:
    explicit PictureOut(SdlWindow& window);
    ~PictureOut();
    PictureOut(const PictureOut&) = delete;
    PictureOut& operator=(const PictureOut&) = delete;

    void show(const Frame& f);
    // Every texture is lost (the renderer's device was reset): made again for the next frame.
    void drop_textures();
    // The window's pixels as shown, 0xAARRGGBB (for tests).
    std::vector<std::uint32_t> read_back(int& w, int& h) const;
    // Rectangles written to the window surface by the last frame (the processor's path).
    const std::vector<Rect>& written() const { return written_; }

private:
    SDL_Texture* texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access, SDL_ScaleMode mode,
                         bool& fresh);
    void show_by_gpu(const Frame& f);
    void show_on_surface(const Frame& f);

    SdlWindow& window_;
    SDL_Texture* source_ = nullptr;  // GPU: the picture at its own size
    SDL_Texture* scaled_ = nullptr;  // GPU: the picture blown up by whole numbers, for sharp smoothing
    SDL_Texture* notice_ = nullptr;  // GPU: the host's line, blended over the picture
    int source_w_ = 0, source_h_ = 0, scaled_w_ = 0, scaled_h_ = 0, notice_w_ = 0, notice_h_ = 0;
    bool source_whole_ = false;  // the texture holds the whole last picture
    std::vector<Rect> written_;
    SDL_Surface* staging_ = nullptr;  // a surface of another pixel format: painted here, then copied
    SDL_Surface* last_surface_ = nullptr;
};

}  // namespace zk
