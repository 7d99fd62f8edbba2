#pragma once
#include <SDL.h>

#include <vector>

#include "host/common/picture.h"

namespace zk {

class SdlWindow;

// The picture in the window: kept up to date from the screen, scaled with sharp pixels (by the
// GPU, or here when the renderer draws on the processor) and letterboxed at 4:3. Only what changed
// in the picture is scaled and uploaded again; the textures keep the rest.
class PictureOut {
public:
    explicit PictureOut(const SdlWindow& window);
    ~PictureOut();
    PictureOut(const PictureOut&) = delete;
    PictureOut& operator=(const PictureOut&) = delete;

    // Shows the screen under the given phases unless the window shows it so already. Returns
    // whether a picture went to the window.
    bool show(const Screen& s, Phases phases);
    // The window must be drawn again at the next show (it was uncovered, resized, made full screen).
    void redraw() { redraw_ = true; }
    // Window events and the renderer's losses.
    void handle(const SDL_Event& e);
    // The picture last shown, and the 4:3 rectangle of the window it was drawn in.
    const Picture& picture() const { return pictures_.picture(); }
    const SDL_Rect& shown() const { return shown_; }

private:
    SDL_Texture* texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access, SDL_ScaleMode mode,
                         bool& fresh);
    void drop_textures();
    void draw();
    bool scale_here(const SDL_Rect& dst);
    bool scale_by_gpu(const SDL_Rect& dst);

    SDL_Renderer* renderer_;
    bool gpu_scaling_;
    Uint32 texture_format_;
    SDL_Texture* source_ = nullptr;  // GPU: the picture at its own size
    SDL_Texture* scaled_ = nullptr;  // GPU: the picture blown up by whole numbers, for sharp smoothing
    SDL_Texture* sized_ = nullptr;   // otherwise: the picture scaled here to the window's size
    int source_w_ = 0, source_h_ = 0, scaled_w_ = 0, scaled_h_ = 0, sized_w_ = 0, sized_h_ = 0;
    bool source_whole_ = false, sized_whole_ = false;  // the texture holds the whole last picture
    SharpScaler scaler_;
    std::vector<Box> boxes_;  // what of the window's picture to scale again

    PictureRenderer pictures_;
    PictureKey key_;
    bool redraw_ = true;
    SDL_Rect shown_{0, 0, 0, 0};
};

}  // namespace zk
