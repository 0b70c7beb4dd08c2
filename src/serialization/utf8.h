#pragma once
// UTF-8 as the serialization library needs it: texts off the wire become
// the program's texts, and texts become UTF-16 units for \u escapes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yz {

// The code point that starts at bytes[at], advancing at past it; an invalid
// or cut sequence gives -1 and advances by one byte.
int32_t NextCodePoint(std::string_view bytes, std::size_t& at);

// Wire bytes to text, as the byte stream turns them: the text ends at the
// first zero byte, and a byte that starts no valid sequence becomes "?".
std::string WireBytesToText(std::string_view bytes);

}  // namespace yz
