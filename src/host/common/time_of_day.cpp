/*
 * Takes the local time of day from one reading of the system clock, so seconds and hundredths
 * belong to the same instant.
 */
#include "host/common/time_of_day.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace zk {

TimeOfDay local_time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(secs);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    // tm_sec can be 60 at a leap second, held to 59; 987 ms gives 98 hundredths.
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(std::clamp(ms / 10, 0LL, 99LL))};
}

}  // namespace zk
