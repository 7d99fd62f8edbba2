#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/platform.h"

namespace zk {

// Writes bytes as a new file in `folder` under `name`, or name-2, name-3 ... (before its
// extension) rather than replacing a file or following a link: what a desktop platform's
// save_file does.
Saved save_new_file(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace zk
