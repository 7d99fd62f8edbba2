// What the system seam offers in the same way on every system, over its per-system calls.
#include "host/common/os.h"

#include <algorithm>
#include <chrono>

namespace zk::os {

TimeOfDay time_of_day_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const std::tm local = local_time(secs);
    const auto since_second = now - std::chrono::system_clock::from_time_t(secs);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(std::clamp(ms / 10, 0LL, 99LL))};
}

}  // namespace zk::os
