#pragma once
#include <ctime>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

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

// Saves the picture scaled to width x height (its 4:3 shape as shown, sharp pixels) as a PNG in
// `folder`, under the name of `local`, with -2, -3 ... added rather than replacing a file. Tells
// what happened in one line on `notices`; returns the path written, nothing if it failed.
std::optional<std::string> save_screenshot(const Picture& picture, int width, int height, const std::string& folder,
                                           const std::tm& local, std::ostream& notices);

}  // namespace zk
