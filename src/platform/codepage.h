#pragma once
// Code pages. Text inside the program is UTF-8; files and pages that the game
// world wrote in GBK are decoded from GB18030 (a superset) when they are not
// valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace yz {

// Length of the valid UTF-8 sequence at the start of bytes (1 for ASCII), or 0
// when the bytes there are not one (bytes must not be empty).
std::size_t Utf8SequenceLength(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// GB18030 bytes to UTF-8; undecodable bytes become U+FFFD.
std::string Gb18030ToUtf8(std::string_view bytes);
// UTF-8 text to GB18030 bytes; "" when the text does not convert.
std::string Utf8ToGb18030(std::string_view text);
// Bytes that are valid UTF-8 are returned as they are; others are decoded
// from GB18030. A UTF-8 byte-order mark is dropped.
std::string ToUtf8(std::string_view bytes);

}  // namespace yz
