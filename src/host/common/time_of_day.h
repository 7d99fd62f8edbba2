#pragma once
// The local time of day, as every real host starts the program's clock.
#include "boundary/host.h"

namespace zk {

TimeOfDay local_time_of_day();

}  // namespace zk
