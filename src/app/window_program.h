// The window's program once its options are read, the same on every desktop: a session played,
// recorded (--record) or replayed (--replay) in the window that `open_window` opens.
#pragma once
#include <functional>
#include <memory>

#include "app/options.h"
#include "host/common/frontend.h"

namespace zk {

// Opens the window (throws a HostError when there is none); called once, after the recording's
// file is open or the recording to replay is read, so that a bad file ends nothing begun.
using OpenWindow = std::function<std::unique_ptr<Frontend>()>;

// The exit status; messages go to standard error, one line each.
int run_window_program(const ProgramOptions& options, const OpenWindow& open_window);

}  // namespace zk
