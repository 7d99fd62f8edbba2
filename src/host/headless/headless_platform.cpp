#include "host/headless/headless_platform.h"

namespace zk {

Saved HeadlessPlatform::save_file(const std::string&, const std::vector<std::uint8_t>&) {
    // The runner's files are its script's `snap` and `dump` lines, written inside its folder.
    return {false, {}, "the headless runner writes only its script's files"};
}

}  // namespace zk
