#pragma once
// What every decoder target does with the value it read: re-encode it both
// ways, read the bytes back, check that the writers and readers agree, and
// print it as JSON text. Values whose walk passes kNodeCap occurrences are
// only printed up to the cap: a read can share one store from many places,
// and writers write every occurrence whole.
//
// The AMF targets also count what a read allocates (through the sanitizer
// allocator's hooks) and check it against the read's allowance.

#include <json-c/json.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "serialization/byte_io.h"
#include "serialization/dictionary/dict_store.h"
#include "serialization/json/json_text.h"
#include "serialization/object_stream.h"
#include "support/allocation_meter.h"

namespace yz::fuzz {

inline constexpr std::size_t kNodeCap = 100000;
// What a read may hold at its peak, in multiples of its allowance: the
// allowance counts what the values cost, the heap adds its rounding and the
// growth of vectors.
inline constexpr std::size_t kAllowanceFactor = 3;

struct Walk {
  std::size_t nodes = 0;
  // A member the writers treat as an instruction ("__className__" …), so
  // writing changes the value's shape.
  bool writerKeys = false;
  // A number (or date) that is not finite prints as no JSON can.
  bool nonFinite = false;
};

inline void WalkValue(const Variant& value, Walk& walk) {
  if (++walk.nodes >= kNodeCap) return;
  if (value.kind() == Variant::Kind::Number || value.kind() == Variant::Kind::Date) {
    if (!std::isfinite(value.number())) walk.nonFinite = true;
  }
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

inline bool ParsesAsJson(const std::string& text) {
  // Values nest up to kMaxDepth containers, and an AMF3 array with both
  // parts prints as two; json-c's own default stops at 32.
  json_tokener* tokener = json_tokener_new_ex(4 * kMaxDepth);
  // With its closing zero byte, so that a number or a literal at the end is
  // complete; "null" parses to no object, so success is what the tokener
  // says.
  json_object* parsed = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size() + 1));
  const bool whole =
      json_tokener_get_error(tokener) == json_tokener_success && json_tokener_get_parse_end(tokener) == text.size();
  json_object_put(parsed);
  json_tokener_free(tokener);
  return whole;
}

inline void Exercise(const Variant& value) {
  Walk walk;
  WalkValue(value, walk);
  if (walk.nodes >= kNodeCap) return;
  for (const int32_t encoding : {0, 3}) {
    const std::string bytes = WriteObjectBytes(value, false, encoding);
    if (bytes.empty()) continue;  // past the output budget
    const ObjectRead back = ReadObjectAt(bytes, 0, false, encoding);
    // Written compactly, a value may cost more to hold than its new bytes
    // allow: such a re-read stops at its limits, as it should.
    if (!back.complete) continue;
    Check(back.position == bytes.size(), "a re-read consumes every byte written");
    if (!walk.writerKeys) {
      Check(WriteObjectBytes(back.value, false, encoding) == bytes, "writing what was read back gives the same bytes");
    }
  }
  for (int32_t mode = 0; mode < 4; ++mode) {
    const std::string text = JsonValueText(value, mode, true);
    if (std::getenv("YZ_FUZZ_PRINT")) std::printf("%s\n", text.c_str());
    // Mode 3 escapes every name and text, so only a number that is not
    // finite keeps the text from being JSON.
    if (mode == 3 && !walk.nonFinite && !text.empty()) Check(ParsesAsJson(text), "the JSON text parses");
  }
}

// The first input byte of an AMF target: bit 0 the byte order, the other
// bits where in the rest the read starts.
struct ReadSetup {
  std::string_view bytes;
  std::size_t position = 0;
  bool littleEndian = false;
};

inline ReadSetup TakeReadSetup(std::string_view input) {
  ReadSetup setup;
  if (input.empty()) return setup;
  const auto byte = static_cast<uint8_t>(input[0]);
  setup.bytes = input.substr(1);
  setup.littleEndian = (byte & 1) != 0;
  setup.position = std::min<std::size_t>(byte >> 1, setup.bytes.size());
  return setup;
}

// Runs a read and checks that what it held at its peak stays within a small
// multiple of its allowance (64 KiB + 64 x the bytes from its start on).
template <typename Read>
auto MeteredRead(std::size_t bytesPresent, Read read) {
  test::AllocationMeter meter;
  auto result = read();
  if (test::AllocationMeter::Available()) {
    const std::size_t allowance = 64 * 1024 + 64 * bytesPresent;
    if (meter.Peak() > kAllowanceFactor * allowance) {
      std::fprintf(stderr, "a read of %zu bytes held %zu bytes\n", bytesPresent, meter.Peak());
      Check(false, "a read stays within a small multiple of its allowance");
    }
  }
  return result;
}

// One value of the given object encoding from the fuzzer's bytes.
inline int ReadOneValue(const uint8_t* data, std::size_t size, int32_t encoding) {
  const ReadSetup setup = TakeReadSetup(std::string_view(reinterpret_cast<const char*>(data), size));
  const ObjectRead read = MeteredRead(setup.bytes.size() - setup.position, [&] {
    return ReadObjectAt(setup.bytes, setup.position, setup.littleEndian, encoding);
  });
  Exercise(read.value);
  return 0;
}

}  // namespace yz::fuzz
