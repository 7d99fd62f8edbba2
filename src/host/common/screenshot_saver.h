// The frontend's screenshots: the picture as shown, scaled, encoded and kept by the platform on a
// writer's thread; each shot's line told at a later pump.
#pragma once
#include <memory>

#include "host/common/notice.h"
#include "host/common/picture.h"
#include "host/common/platform.h"
#include "host/common/screenshot.h"

namespace zk {

class ScreenshotSaver {
public:
    ScreenshotSaver(Platform& platform, TellPlayer tell) : platform_(platform), tell_(std::move(tell)) {}

    // Saves `picture` at width x height (the size it is shown at), away from the game's thread.
    void save(const Picture& picture, int width, int height);
    // Tells what became of the shots saved since the last call; `wait` for those still writing.
    void report(bool wait);

private:
    void tell(const std::string& line);  // on the terminal and over the picture

    [[maybe_unused]] Platform& platform_;  // none where screenshots are unavailable
    TellPlayer tell_;
    std::unique_ptr<ScreenshotWriter> writer_;  // made at the first shot
};

}  // namespace zk
