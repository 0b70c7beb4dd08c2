// One AMF3 value from outside bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return yz::fuzz::ReadOneValue(data, size, 3);
}
