#pragma once
// The game packet, the same in both directions: a big-endian 32-bit length of
// what follows, the module id byte, the action id byte and the body, whose
// values follow the action's "request" or "response" type list of the
// installed protocol description, back to back and untagged. An incoming
// packet whose bytes start 78 9C is one zlib stream of the rest.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

class ByteStream;

// Above these the codec refuses rather than cuts (house rules).
inline constexpr std::size_t kMaxWireCount = 65535;
// Nested type lists deeper than this are not followed: such a list is
// treated as a type outside the table (no bytes, no value).
inline constexpr int kMaxTypeDepth = 16;

struct DecodedPacket {
  std::string moduleName;  // "" when the module id is unknown
  std::string actionName;  // "" when the module or the action id is unknown
  Json body;               // an array; empty when the packet was not recognised
};

// The complete packet for module, action and an argument text in JSON array
// syntax in which "'" stands for a double quote ("[]", "[3]", "['name',5]",
// "[[[5]]]"). Gives "" when the packet must not be sent: the installed
// description lacks the action (logged once per action), or a text or list
// counts more than 65,535 (logged). An argument text that does not parse, or
// values that do not match the type list, give a packet with an empty body;
// the server answers such a packet the way it always has.
std::string BuildRequestPacket(std::string_view moduleName, std::string_view actionName,
                               std::string_view argumentText);

// The body bytes of values by a type list; nullopt when a text or list
// counts more than 65,535. A value count that differs from the type count
// gives no bytes.
std::optional<std::string> EncodeTypedValues(const Json& values, const Json& types);

// The bytes of one packet after its length field.
DecodedPacket DecodePacket(std::string_view bytes);

// Values of a type list read from the stream's position, one array element
// per type except JSONUtil and names outside the table; list positions of one
// type list share their arrays (one list accumulator per type list).
// Records are not made once the bytes have run out, and the number of values
// made is bounded by the bytes present, so no input makes the decoder
// allocate beyond a small multiple of its size.
Json DecodeTypedValues(ByteStream& stream, const Json& types);

// Tests only: forgets which unknown actions were already logged.
void ResetUnknownActionLog();

}  // namespace yz
