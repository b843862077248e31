#pragma once

#include <cstdint>
#include <string>

// A moment as the wall clock gave it: milliseconds since 1970-01-01 00:00 UTC (without leap
// seconds, as every system clock counts), and how far the local time was ahead of UTC then.
struct WallTime {
    std::int64_t utcMilliseconds = 0;
    std::int32_t localOffsetMinutes = 0;  // local time = UTC + offset (east of Greenwich positive)
};

namespace wallTime {

// RFC 3339 date-time in UTC with milliseconds: "2026-12-24T07:12:03.120Z".
std::string utcText(const WallTime& time);
// The local time of day with milliseconds, for people: "08:12:03.120".
std::string localTimeOfDay(const WallTime& time);

}  // namespace wallTime
