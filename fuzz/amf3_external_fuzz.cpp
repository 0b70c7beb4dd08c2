// The external form of one Flex messaging class: the first byte picks the
// short class name, the second the byte order and the start position (see
// TakeReadSetup), the rest is the class's bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "flex_classes.h"
#include "fuzz_support.h"
#include "serialization/amf3/amf3_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view shortName = yz::fuzz::kFlexShortNames[data[0] % std::size(yz::fuzz::kFlexShortNames)];
  const yz::fuzz::ReadSetup setup =
      yz::fuzz::TakeReadSetup(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const yz::Variant value = yz::fuzz::MeteredRead(setup.bytes.size() - setup.position, [&] {
    yz::ByteReader in(setup.bytes, setup.position, setup.littleEndian);
    yz::Amf3Codec codec;
    return codec.ReadExternal(in, shortName);
  });
  yz::fuzz::Exercise(value);
  return 0;
}
