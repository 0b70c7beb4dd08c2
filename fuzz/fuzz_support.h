#pragma once
// What every decoder target does with the value it read: re-encode it both
// ways, read the bytes back, check that the writers and readers agree, and
// print it as JSON text. Values whose walk passes kNodeCap occurrences are
// only printed up to the cap: a read can share one store from many places,
// and writers write every occurrence whole.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "serialization/dictionary/dict_store.h"
#include "serialization/json/json_text.h"
#include "serialization/object_stream.h"

namespace yz::fuzz {

inline constexpr std::size_t kNodeCap = 100000;

struct Walk {
  std::size_t nodes = 0;
  // A member the writers treat as an instruction ("__className__" …), so
  // writing changes the value's shape.
  bool writerKeys = false;
};

inline void WalkValue(const Variant& value, Walk& walk) {
  if (++walk.nodes >= kNodeCap) return;
  if (value.kind() == Variant::Kind::Object && value.object()) {
    const DictStore& store = *value.object();
    for (std::size_t i = 0; i < store.size() && walk.nodes < kNodeCap; ++i) {
      if (store.KeyAt(i).starts_with("__")) walk.writerKeys = true;
      WalkValue(store.ValueAt(i), walk);
    }
  } else {
    for (const Variant& element : value.elements()) {
      if (walk.nodes >= kNodeCap) return;
      WalkValue(element, walk);
    }
  }
}

inline void Exercise(const Variant& value) {
  Walk walk;
  WalkValue(value, walk);
  if (walk.nodes >= kNodeCap) return;
  for (const int32_t encoding : {0, 3}) {
    const std::string bytes = WriteObjectBytes(value, false, encoding);
    const ObjectRead back = ReadObjectAt(bytes, 0, false, encoding);
    Check(back.position == bytes.size(), "a re-read consumes every byte written");
    if (!walk.writerKeys) {
      Check(WriteObjectBytes(back.value, false, encoding) == bytes, "writing what was read back gives the same bytes");
    }
  }
  for (int32_t mode = 0; mode < 4; ++mode) {
    const std::string text = JsonValueText(value, mode, true);
    if (std::getenv("YZ_FUZZ_PRINT")) std::printf("%s\n", text.c_str());
  }
}

// One value of the given object encoding from the fuzzer's bytes.
inline int ReadOneValue(const uint8_t* data, std::size_t size, int32_t encoding) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ObjectRead read = ReadObjectAt(bytes, 0, false, encoding);
  Check(read.position <= size, "the position stays inside the data");
  Exercise(read.value);
  return 0;
}

}  // namespace yz::fuzz
