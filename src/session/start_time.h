#pragma once
// The start time of a timed routine: a text of hours, a colon and minutes
// such as "22:00". A routine acts from that time of the local day until
// midnight; there is no end time.

#include <string_view>

namespace yz {

// Whether the local clock (CurrentClock()) stands at or after the start
// time today. The hour is the text before the first ":", the minute the
// text after it, each read as the integer it begins with (0 when it begins
// with none), so a text without ":" means 00:00 and always passes.
bool StartTimeReached(std::string_view startTime);

}  // namespace yz
