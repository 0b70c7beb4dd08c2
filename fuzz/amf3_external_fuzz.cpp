// The external form of one Flex messaging class: the first byte picks the
// short class name, the rest is the class's bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "serialization/amf3/amf3_codec.h"

namespace {

// The thirteen classes, and one name no class has.
constexpr std::string_view kShortNames[] = {
    "AbstractMessage",       "AsyncMessage",   "AsyncMessageExt",   "AcknowledgeMessage",
    "AcknowledgeMessageExt", "CommandMessage", "CommandMessageExt", "ErrorMessage",
    "ArrayCollection",       "ArrayList",      "ObjectProxy",       "ManagedObjectProxy",
    "SerializationProxy",    "Unknown",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view shortName = kShortNames[data[0] % std::size(kShortNames)];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  yz::ByteReader in(bytes, 0, false);
  yz::Amf3Codec codec;
  const yz::Variant value = codec.ReadExternal(in, shortName);
  yz::fuzz::Check(in.position() <= bytes.size(), "the position stays inside the data");
  yz::fuzz::Exercise(value);
  return 0;
}
