// The desktop's screenshots as files: the pictures folder looked up, and each PNG saved under a
// name of its own (the web page keeps no files; it leaves this file out).
#include "host/common/screenshot.h"

#include "host/common/os.h"
#include "host/common/save_file.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

namespace zk {
namespace {

using os::is_folder;

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it: a quoted path, absolute or
// starting with $HOME/.
std::string from_user_dirs(const std::string& file, const std::string& home) {
    std::ifstream f(file);
    std::string line;
    while (std::getline(f, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        const auto at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

ScreenshotWriter::Report save_as_png(const ScreenshotWriter::Shot& shot) {
    std::ostringstream line;
    ScreenshotWriter::Report report;
    report.path = save_screenshot(shot.picture, shot.width, shot.height, shot.folder, shot.local, line);
    report.line = line.str();
    return report;
}

}  // namespace

ScreenshotWriter::ScreenshotWriter(std::size_t capacity) : ScreenshotWriter(capacity, save_as_png) {}

std::string pictures_folder(const EnvReader& env) {
    const char* h = env("HOME");
    const std::string home = h ? h : "";
    if (const char* xdg = env("XDG_PICTURES_DIR"); xdg && is_folder(xdg)) return xdg;
    const char* config = env("XDG_CONFIG_HOME");
    const std::string config_dir = config && *config ? std::string(config) : home.empty() ? "" : home + "/.config";
    if (!config_dir.empty()) {
        const std::string dir = from_user_dirs(config_dir + "/user-dirs.dirs", home);
        if (is_folder(dir)) return dir;
    }
    if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
    return ".";
}

std::optional<std::string> save_screenshot(const Picture& picture, int width, int height, const std::string& folder,
                                           const std::tm& local, std::ostream& notices) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        notices << "zun-korba: cannot save a screenshot in " << folder << ": " << why << '\n';
        return std::nullopt;
    };
    if (picture.width <= 0 || width <= 0 || height <= 0) return fail("nothing is shown yet");
    const std::vector<std::uint8_t> bytes = encode_screenshot(picture, width, height);
    if (bytes.empty()) return fail("the picture cannot be encoded");

    // A new file, never one replaced, nor one through a link; a second shot in the same second
    // gets the next number.
    const Saved saved = save_new_file(folder, screenshot_name(local), bytes);
    if (!saved.ok) return fail(saved.why);
    notices << "zun-korba: screenshot saved as " << saved.where << '\n';
    return saved.where;
}

}  // namespace zk
