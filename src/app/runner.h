#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "boundary/host.h"
#include "host/common/recording_format.h"

namespace zk {

// Runs the whole program on the headless host from script text: events go to `log` (ending with
// "end STATUS", also when the script is refused), problems with the script to `err`. Returns the
// exit status: 0 the program or the script ended, 1 an illegal function call, 2 a bad script, a
// file not written, a log that cannot be written, or a failure nobody foresaw (out of memory).
// game_seconds, when given, receives the game time the run lasted.
// check: compare the run's end with the script's `expect` line (a recording's): the game time it
// ended at, the count and hash of its tones, the hash of its last screen. The first that differs is
// named (a "check differs: ..." line in the log and on `err`) and the status is 1; a script with
// no `expect` line is refused with 2. A match logs "check same" and keeps the run's own status.
// A script with nothing to play is refused with 2 (kEmptyScript).
int run_headless(const std::string& script_text, const std::string& out_dir, std::ostream& log, std::ostream& err,
                 double* game_seconds = nullptr, bool check = false);
// The same from a script file, which must be a regular file no larger than kScriptMaxBytes; it is
// refused (exit 2) before anything runs otherwise.
int run_headless_file(const std::string& script_path, const std::string& out_dir, std::ostream& log, std::ostream& err,
                      bool check = false);
// What refuses a script with no commands and no `expect` line (an empty file): the runner and
// the window's --replay, exit 2.
constexpr const char* kEmptyScript = "the script is empty: nothing to play";
// Reads a script file as the runner takes one: a regular file no larger than kScriptMaxBytes.
// Returns an empty string, or the message that refuses it ("cannot read 'x': ...").
std::string read_script_file(const std::string& path, std::string& text);

// Runs the whole program on a real host that plays a recording (Frontend::play_script), logging
// as the runner does: a line per tone and event, then, when the recording has an `expect` line,
// "check same" or "check differs: ..." (status 1), and "end STATUS" last. So a replay in the
// window can be compared line for line with `zun-korba-headless --check`.
int run_replay_logged(Host& host, const std::optional<ExpectedEnd>& expect, std::ostream& log, std::ostream& err);

}  // namespace zk
