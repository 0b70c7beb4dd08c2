#pragma once
// JSON text of a Dictionary and of the values in it, with no white space
// between tokens. The mode (0 to 3; anything else, or none given, is 0) says
// what is escaped:
//   0  names and texts as they are        1  both by EscapeJsonText
//   2  texts by UnicodeEscapeText          3  both by UnicodeEscapeText
// Modes 0 and 2 print names as they are, and mode 0 texts too, so a quote or
// a control character there gives text that is not valid JSON; numbers that
// are not finite print as inf or nan. A store already being printed, or one
// past the nesting limit, prints as null. A text that would pass
// kOutputBudget bytes (a store shared from many places prints whole at each)
// is refused: the result is "".
//
// Dictionary::ToJson is declared with the Dictionary and defined here.

#include <cstdint>
#include <string>
#include <string_view>

#include "serialization/variant.h"

namespace yz {

std::string JsonValueText(const Variant& value, int32_t mode = 0, bool modeGiven = false);
std::string JsonArrayText(const Variant& value, int32_t mode = 0);
// Backslash, quote, slash, CR, LF, tab, backspace and form feed escaped;
// other control characters and non-ASCII text stay as they are.
std::string EscapeJsonText(std::string_view text);
// Every UTF-16 unit of the text as \u and four lower-case hex digits.
std::string UnicodeEscapeText(std::string_view text);

}  // namespace yz
