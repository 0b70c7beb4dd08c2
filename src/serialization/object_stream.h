#pragma once
// One whole AMF value read from or written to a stream's bytes, by the
// stream's object encoding (0: AMF0, anything else: AMF3). The byte stream's
// ReadObject and WriteObject forward here. Every call has codecs of its own,
// so no reference table spans two values, and nothing is reported: the end
// of the data, an unknown marker or a truncated value gives the empty value
// or a partly filled one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "serialization/variant.h"

namespace yz {

struct ObjectRead {
  Variant value;
  std::size_t position = 0;  // where the codec stopped
  // False when the read ran past its nesting limit or its allowance and was
  // cut short there. Values nest and repeat more cheaply in bytes than in
  // memory, so even what a writer wrote may be cut short when read back.
  bool complete = true;
};

ObjectRead ReadObjectAt(std::string_view data, std::size_t position, bool littleEndian, int32_t objectEncoding);
// The bytes of one value; AMF3 output carries no AMF0 switch marker. A value
// whose bytes would pass kOutputBudget gives no bytes at all.
std::string WriteObjectBytes(const Variant& value, bool littleEndian, int32_t objectEncoding);

}  // namespace yz
