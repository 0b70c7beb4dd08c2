#pragma once
// Small text and time helpers shared across the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The piece of text between a start marker and an end marker. Positions are
// 1-based byte positions, as the callers count them. A start marker counts
// only together with skip, an end marker only together with extra; see the
// implementation for the exact rule. Searches ignore the case of Latin
// letters unless caseInsensitive is given as false.
std::string TextBetween(std::string_view text, int32_t from, std::optional<std::string_view> startMarker = std::nullopt,
                        std::optional<int32_t> skip = std::nullopt,
                        std::optional<std::string_view> endMarker = std::nullopt,
                        std::optional<int32_t> extra = std::nullopt,
                        std::optional<bool> caseInsensitive = std::nullopt);

// 1-based position of needle in haystack at or after from, or 0.
std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from, bool caseInsensitive);

// Appends a non-negative number with at least two digits ("07", "42", "123").
void AppendTwoDigits(std::string& out, int64_t value);

// The current time in whole seconds since 1970 as decimal text.
std::string UnixTimeSecondsText();

// A date-time value: days since 1899-12-30, the fraction being the time of
// day. 25569.0 is 1970-01-01 00:00:00.
using DateTimeValue = double;
inline constexpr DateTimeValue kUnixEpochDateTime = 25569.0;
// Milliseconds since 1970 to a date-time value, without any time-zone change.
DateTimeValue UnixMillisecondsToDateTime(int64_t milliseconds);

struct DateTimeFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DateTimeFields SplitDateTime(DateTimeValue value);

}  // namespace yz
