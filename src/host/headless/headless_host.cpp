#include "host/headless/headless_host.h"

namespace zk {
namespace {

FrontendOptions runner_options() {
    FrontendOptions o;
    // The runner has no player to tell anything (no sound device is no news): its standard
    // error is for the script's problems alone.
    o.notices = [](const std::string&) {};
    return o;
}

}  // namespace

HeadlessHost::HeadlessHost(Script script, std::string out_dir, std::ostream* log)
    : HeadlessParts(std::move(script), std::move(out_dir), log),
      Frontend(platform, runner_options()) {
    play_script(player);
}

}  // namespace zk
