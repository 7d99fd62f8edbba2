// The headless runner's host: the kit's frontend over the headless platform, playing a script.
#pragma once
#include <iosfwd>
#include <string>

#include "host/common/frontend.h"
#include "host/common/script_player.h"
#include "host/headless/headless_platform.h"
#include "host/headless/script_files.h"

namespace zk {

namespace detail {
// Made before the frontend that runs over them, ended after it.
struct HeadlessParts {
    HeadlessParts(Script script, std::string out_dir, std::ostream* log)
        : files(std::move(out_dir)),
          platform(script.start, log),
          player(std::move(script), files) {}
    OutDirFiles files;
    HeadlessPlatform platform;
    ScriptPlayer player;
};
}  // namespace detail

// The runner: the kit's frontend over the headless platform, playing a parsed script. Game time
// is the only time; input comes from the script; nothing is shown but its snapshots and dumps
// (written under out_dir); events and tones go to a log.
class HeadlessHost final : private detail::HeadlessParts, public Frontend {
public:
    HeadlessHost(Script script, std::string out_dir, std::ostream* log);

    // What a recording's `expect` line is compared with, known once the program has finished.
    const RunLog& run_log() const { return platform.run_log(); }
    bool has_finished() const { return platform.run_log().has_finished(); }
    double finished_at() const { return platform.run_log().finished_at(); }
    std::uint64_t final_screen_hash() const { return platform.run_log().final_screen_hash(); }
    const ToneLogHash& tone_log() const { return platform.run_log().tone_log(); }
};

}  // namespace zk
