#pragma once
// Clock texts of the status panel's countdown labels ("01:02:05").

#include <cstdint>
#include <string>
#include <string_view>

namespace yz {

// Hours with at least two digits, minutes and seconds with two; a negative
// count shows as 00:00:00.
std::string ConvertSecondsText(int32_t seconds);
// The clock text one second earlier. Fewer than three parts give 00:00:00;
// a part that is not a whole number counts as 0.
std::string DecrementClockText(std::string_view text);
// A countdown label's text one second later: an empty text and 00:00:00
// stay.
std::string TickedClockText(std::string_view text);

}  // namespace yz
