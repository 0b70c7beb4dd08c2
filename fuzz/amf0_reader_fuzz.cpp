// One AMF0 value from outside bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Reads from position 0 in big-endian order as encoding 0, taking no setup byte and no
  // allocation meter.
  const yz::ObjectRead read = yz::ReadObjectAt(bytes, 0, false, 0);
  yz::fuzz::Check(read.position <= size, "the position stays inside the data");
  // Round-trips the value through both encodings and prints it as JSON text.
  yz::fuzz::Exercise(read.value);
  return 0;
}
