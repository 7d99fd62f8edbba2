// The frontend's screenshots: the picture as shown, scaled, encoded and kept by the platform on a
// writer's thread; each shot's line told at a later pump.
#include "host/common/screenshot_saver.h"

#include <ctime>
#include <string>
#include <system_error>
#include <vector>

#include "host/common/os.h"

namespace zk {

void ScreenshotSaver::tell(const std::string& line) { tell_("zun-korba: " + line, line); }

void ScreenshotSaver::save(const Picture& picture, int width, int height) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = os::local_time(now);
    if (!writer_) {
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
            writer_ = std::make_unique<ScreenshotWriter>(ScreenshotWriter::kCapacity, save);
        } catch (const std::system_error&) {  // no threads here
            tell("cannot save a screenshot here");
            return;
        }
    }
    if (!writer_->submit(picture, width, height, {}, local)) tell("screenshot refused: still writing");
}

void ScreenshotSaver::report(bool wait) {
    if (!writer_) return;
    if (wait) writer_->finish();
    for (const auto& r : writer_->take_reports()) {
        // The report's line, told without its end; over the picture too, without the program's name.
        std::string line = r.line;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        std::string shown = line;
        if (shown.rfind("zun-korba: ", 0) == 0) shown.erase(0, 11);
        tell_(line, r.path ? "screenshot saved" : shown);
    }
}

}  // namespace zk
