// A measured run of the headless runner over whole play-throughs: how many times faster than real
// time it runs, and its peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/runner.h"

namespace {

// A play-through of the given game, then "n" to leave through the closing notice.
std::string play_through(int game, bool play_again) {
    std::ostringstream s;
    s << "wait\nkey Space\nwait\nkey Space\n"  // title, introduction
      << "wait\ntype Bench\nkey Enter\nwait\ntype y\nkey Enter\nwait\ntype " << game << "\nkey Enter\n"
      << "run 3\nkey Space\n"                                                // the demo runs for a while
      << "wait\nkey Space\n"                                                 // points screen
      << "mouse 40\npress left\nrun 20\nrelease left\nmouse -300\nrun 45\n"  // play to the time-out
      << "wait\nkey Space\nwait\nkey Space\n"                                // end screen, points screen
      << "wait\nkey " << (play_again ? "y" : "n") << "\n";
    return s.str();
}

}  // namespace

int main() {
    std::string script;
    for (int game = 1; game <= 3; ++game) script += play_through(game, game < 3);
    script += "wait\nkey Space\n";  // the closing notice

    std::ostringstream log, err;
    const auto t0 = std::chrono::steady_clock::now();
    double game_seconds = 0;
    const int status = zk::run_headless(script, "", log, err, &game_seconds);
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("status %d (%s)\n", status, err.str().empty() ? "ok" : err.str().c_str());
    std::printf("three play-throughs: %.1f s of game time in %.3f s real\n", game_seconds, real);
    std::printf("speed: %.0f times real time (target: over 100)\n", real > 0 ? game_seconds / real : 0.0);
    std::printf("peak memory: %.1f MB (target: under 16 MB)\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return status == 0 ? 0 : 1;
}
