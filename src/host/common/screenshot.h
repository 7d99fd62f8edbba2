#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/common/picture.h"

namespace zk {

// Reads an environment variable (std::getenv in the program; a table in tests).
using EnvReader = std::function<const char*(const char*)>;

// Where screenshots go: the XDG pictures folder (XDG_PICTURES_DIR, from the environment or from
// user-dirs.dirs in the XDG config folder), else ~/Pictures, else the working folder "." —
// each only if it is an existing folder.
std::string pictures_folder(const EnvReader& env);

// zun-korba-YYYYMMDD-HHMMSS.png for a local time.
std::string screenshot_name(const std::tm& local);

// The picture scaled to width x height (sharp pixels) as PNG bytes; empty when there is nothing
// to show or it cannot be encoded.
std::vector<std::uint8_t> encode_screenshot(const Picture& picture, int width, int height);

// Saves the picture scaled to width x height (its 4:3 shape as shown, sharp pixels) as a PNG in
// `folder`, under the name of `local`, with -2, -3 ... added rather than replacing a file. Tells
// what happened in one line on `notices`; returns the path written, nothing if it failed.
std::optional<std::string> save_screenshot(const Picture& picture, int width, int height, const std::string& folder,
                                           const std::tm& local, std::ostream& notices);

// Writes screenshots on one thread of its own, in the order they were asked for, so that play
// does not wait for the scaling and compression (tens of milliseconds for a large window). At
// most `capacity` pictures wait or are being written: a shot asked for beyond that is refused,
// which bounds the memory held and the time quitting takes to write what was asked for. Nothing
// accepted is lost: the destructor (or finish()) writes it all.
class ScreenshotWriter {
public:
    static constexpr std::size_t kCapacity = 3;

    // What became of one shot: the file written, or nothing; and its line for the terminal
    // ("zun-korba: screenshot saved as PATH" or "zun-korba: cannot save a screenshot in ...").
    struct Report {
        std::optional<std::string> path;
        std::string line;
    };
    struct Shot {
        Picture picture;
        int width = 0, height = 0;
        std::string folder;  // for save_screenshot; a Save of its own may keep files elsewhere
        std::tm local{};
    };
    // How a shot is written, on the writer's thread: save_screenshot (the desktop's files), or
    // the host's own (encode_screenshot, then a platform's way to keep a file; a test's gate).
    using Save = std::function<Report(const Shot&)>;

    explicit ScreenshotWriter(std::size_t capacity = kCapacity);  // save_screenshot
    ScreenshotWriter(std::size_t capacity, Save save);
    ~ScreenshotWriter();
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // The picture as shown, to be saved at width x height in `folder` under the name of `local`
    // (see save_screenshot). False, and nothing kept, when `capacity` shots are already under way:
    // the caller tells the player the shot was refused.
    bool submit(Picture picture, int width, int height, std::string folder, const std::tm& local);
    // The shots finished since the last call, in order (the game's thread calls it at each pump).
    std::vector<Report> take_reports();
    // Shots accepted and not yet written.
    std::size_t under_way() const;
    // Waits until every accepted shot is written.
    void finish();

private:
    void run();

    const std::size_t capacity_;
    Save save_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Shot> queue_;
    std::size_t writing_ = 0;  // taken from the queue, not yet finished
    std::vector<Report> reports_;
    bool stopping_ = false;
    std::thread thread_;  // started last, once the rest is made
};

}  // namespace zk
