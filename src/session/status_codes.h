#pragma once
// Status constants of the installed protocol description and the numeric
// tests that reply handlers make on reply values. Every handler compares
// through here, so the rules (a missing constant matches nothing, reals within
// 1e-7 count as equal) live in one place.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/json.h"

namespace yz {

// The value of a constant such as "Player.SUCCESS" in the installed
// description's "Int" member; nullopt when the description lacks it (or
// holds something other than a number under its name).
std::optional<Json> StatusConstant(std::string_view name);

// A reply value that a handler may read as a number: a number, a boolean,
// or nothing at all (null, or a position past the end), which reads as 0.
bool ReadsAsNumber(const Json& value);

// value == number. Both integers: exact; a real on either side: no more
// than 1e-7 apart. A value that is not a number equals nothing.
bool ReplyNumberIs(const Json& value, int64_t number);
// -1, 0 or 1 as a is below, equal to or above b, under the same rules;
// both must read as numbers.
int CompareReplyNumbers(const Json& a, const Json& b);
// value <= number under the same tolerance; false for a value that is not
// a number.
bool ReplyNumberAtMost(const Json& value, int64_t number);
// value equals the named status constant; false for a constant the
// installed description lacks, whatever the value.
bool StatusIs(const Json& value, std::string_view constantName);

}  // namespace yz
