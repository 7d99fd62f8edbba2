// The frontend's screenshots: the picture as shown, scaled, encoded and kept by the platform on a
// writer's thread; each shot's line told at a later pump.
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/common/frontend.h"
#include "host/common/os.h"
#include "host/common/screenshot.h"

namespace zk {

void Frontend::save_screenshot_now() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = os::local_time(now);
    if (!screenshots_) {
        // Scaled, encoded and kept away from the game's thread, in order: the platform keeps the
        // file where it keeps such things.
        auto save = [&platform = platform_](const ScreenshotWriter::Shot& shot) {
            ScreenshotWriter::Report r;
            const std::vector<std::uint8_t> bytes = encode_screenshot(shot.picture, shot.width, shot.height);
            if (bytes.empty()) {
                r.line = "zun-korba: cannot save a screenshot: nothing is shown yet\n";
                return r;
            }
            const Saved saved = platform.save_file(screenshot_name(shot.local), bytes);
            if (saved.ok) {
                r.path = saved.where;
                r.line = "zun-korba: screenshot saved as " + saved.where + '\n';
            } else {
                r.line = "zun-korba: cannot save a screenshot" + (saved.where.empty() ? "" : " in " + saved.where) +
                         ": " + saved.why + '\n';
            }
            return r;
        };
        try {
            screenshots_ = std::make_unique<ScreenshotWriter>(ScreenshotWriter::kCapacity, save);
        } catch (const std::system_error&) {  // no threads here
            tell("cannot save a screenshot here");
            return;
        }
    }
    // The picture as shown: at the size of the rectangle it was last drawn in.
    if (!screenshots_->submit(pictures_r_.picture(), letterbox_.w, letterbox_.h, {}, local))
        tell("screenshot refused: still writing");
}

void Frontend::report_screenshots(bool wait) {
    if (!screenshots_) return;
    if (wait) screenshots_->finish();
    for (const auto& r : screenshots_->take_reports()) {
        // The report's line, told without its end; over the picture too, without the program's name.
        std::string line = r.line;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        notices_(line);
        std::string shown = line;
        if (shown.rfind("zun-korba: ", 0) == 0) shown.erase(0, 11);
        if (notice_.show(r.path ? "screenshot saved" : shown, platform_.now())) whole_ = true;
    }
}

}  // namespace zk
