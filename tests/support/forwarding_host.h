// The program's forwarding host, under the name the tests and benchmarks know it by: they derive
// from it to watch what goes by (tones, frames, presents) or to add to it (input, actions at set
// game times).
#pragma once
#include "boundary/forwarding_host.h"

namespace zk::testing {
using ForwardingHost = zk::ForwardingHost;
}  // namespace zk::testing
