// The Flex writers: a value read from the input (AMF3; the first byte picks
// the class, the second the byte order and the start position) goes out as
// the class data of that Flex class, is read back and written again.
//
// A reader keeps only the members its class knows (an acknowledge message's
// extra values are read and dropped), so the first write may carry more than
// what comes back; from the second write on the bytes must stay the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flex_classes.h"
#include "fuzz_support.h"
#include "serialization/amf3/amf3_codec.h"
#include "serialization/dictionary/dictionary.h"

namespace {

using namespace yz;

// The class data wrapped as the writers expect an externalizable object; a
// name outside the thirteen is written as a sealed object of that class.
Variant AsFlexObject(std::string_view shortName, const Variant& data) {
  Dictionary object;
  const std::string prefix = shortName.ends_with("Message") || shortName.ends_with("MessageExt")
                                 ? "flex.messaging.messages."
                                 : "flex.messaging.io.";
  object.SetText("__className__", prefix + std::string(shortName));
  object.SetBoolean("__isExternal__", true);
  object.SetVariant("__classData__", data);
  return object.ToVariant();
}

// Writes the value as the class, then reads the bytes back: every byte must
// be read.
struct Written {
  std::string bytes;
  Variant back;
  bool complete = false;
};

Written WriteAndReadBack(std::string_view shortName, const Variant& data) {
  Written written;
  written.bytes = WriteObjectBytes(AsFlexObject(shortName, data), false, 3);
  if (written.bytes.empty()) return written;  // past the output budget
  const ObjectRead read = ReadObjectAt(written.bytes, 0, false, 3);
  // A re-read cut short at its limits (see ObjectRead) is no finding.
  written.complete = read.complete;
  if (!read.complete) return written;
  fuzz::Check(read.position == written.bytes.size(), "a re-read consumes every byte written");
  written.back = read.value;
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view shortName = fuzz::kFlexShortNames[data[0] % std::size(fuzz::kFlexShortNames)];
  const fuzz::ReadSetup setup =
      fuzz::TakeReadSetup(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const ObjectRead read = fuzz::MeteredRead(setup.bytes.size() - setup.position, [&] {
    return ReadObjectAt(setup.bytes, setup.position, setup.littleEndian, 3);
  });
  fuzz::Walk walk;
  fuzz::WalkValue(read.value, walk);
  if (walk.nodes >= fuzz::kNodeCap) return 0;

  const Written first = WriteAndReadBack(shortName, read.value);
  if (first.bytes.empty() || !first.complete) return 0;
  const Written second = WriteAndReadBack(shortName, first.back);
  if (second.bytes.empty() || !second.complete) return 0;
  const Written third = WriteAndReadBack(shortName, second.back);
  // Members the writers take as instructions change the value's shape on
  // every pass.
  if (!walk.writerKeys) fuzz::Check(second.bytes == third.bytes, "writing what was read back gives the same bytes");
  return 0;
}
