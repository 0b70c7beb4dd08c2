// A type list built from the input (every wire name, a name outside the
// table, nested lists, nesting past the depth limit), the rest of the input
// decoded by it, the values encoded again and decoded a second time.
//
// The type list comes first: a byte n, then n bytes of which each is one
// entry (n % 12: the nine wire names, a name outside the table, a nested
// list opening, the end of the innermost open list).
//
// This target runs at a few hundred inputs a second, not the thousands of
// the others, and cannot reach a million runs in ten minutes: a list type
// and a count of 65,535 (a few input bytes) make the decoder build records
// until its allowance is spent, and that allowance never falls below 1 MiB
// so that the small replies of everyday play are never cut. Nearly every
// input therefore builds, aligns, encodes, decodes again and prints about a
// megabyte of JSON nodes. A smaller floor would make it fast, but it would
// then fuzz a decoder the program does not have.
#include <string>
#include <string_view>

#include "program_support.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"

namespace {

using namespace yz;

Json BuildTypes(std::string_view codes) {
  const auto& names = G().protocol.wireTypeNames;
  std::vector<Json> open = {Json::Array()};
  for (const char c : codes) {
    const unsigned code = static_cast<uint8_t>(c) % 12;
    if (code < names.size()) {
      open.back().Append(Json::FromString(names[code]));
    } else if (code == 9) {
      open.back().Append(Json::FromString("NoSuchUtil"));
    } else if (code == 10) {
      open.push_back(Json::Array());
    } else if (open.size() > 1) {
      const Json done = open.back();
      open.pop_back();
      open.back().Append(done);
    }
  }
  while (open.size() > 1) {
    const Json done = open.back();
    open.pop_back();
    open.back().Append(done);
  }
  return open.front();
}

// What decoding and encoding can agree on: each list position has a list of
// its own (positions of one type list share their records), and no LongUtil
// value is negative (the wire rule sends -1 as 00 00 00 00 FF FF FF FF).
struct Shape {
  bool roundTrips = true;
};

// The decoded values with a null at every position that decoding passes
// over, as encoding takes them.
Json Align(const Json& values, const Json& types, int depth, Shape& shape) {
  Json aligned = Json::Array();
  std::size_t next = 0;
  int lists = 0;
  for (std::size_t i = 0; i < types.Size(); ++i) {
    const Json type = types.At(i);
    if (type.IsArray() && depth < kMaxTypeDepth) {
      if (++lists > 1) shape.roundTrips = false;
      const Json records = values.At(next++);
      Json alignedRecords = Json::Array();
      for (std::size_t r = 0; r < records.Size(); ++r) {
        alignedRecords.Append(Align(records.At(r), type, depth + 1, shape));
      }
      aligned.Append(alignedRecords);
      continue;
    }
    const std::string name = type.IsString() ? type.AsString() : std::string();
    const auto& names = G().protocol.wireTypeNames;
    bool known = false;
    for (std::size_t k = 0; k + 1 < names.size(); ++k) known = known || names[k] == name;
    if (!known) {
      aligned.Append(Json());
      continue;
    }
    const Json value = values.At(next++);
    if (name == "LongUtil" && value.AsDouble() < 0) shape.roundTrips = false;
    aligned.Append(value);
  }
  return aligned;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUpProgramOnce(false);
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t codesLength = std::min<std::size_t>(static_cast<uint8_t>(input[0]), input.size() - 1);
  const Json types = BuildTypes(input.substr(1, codesLength));
  const std::string_view body = input.substr(1 + codesLength);

  ByteStream stream(body);
  const Json values = DecodeTypedValues(stream, types);
  fuzz::Check(values.IsArray(), "decoding gives an array");
  fuzz::Check(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetLength(), "the position stays inside");

  Shape shape;
  const Json aligned = Align(values, types, 0, shape);
  const EncodedBody encoded = EncodeTypedValues(aligned, types);
  if (!shape.roundTrips) return 0;
  fuzz::Check(encoded.refusal == EncodeRefusal::None, "what was decoded encodes");
  // The allowance for decoded values grows with the bytes; below its floor
  // both decodings have the same one.
  const std::size_t floorBytes = static_cast<std::size_t>(kMinDecodeAllowance / kDecodeAllowancePerByte);
  if (body.size() > floorBytes || encoded.bytes.size() > floorBytes) return 0;
  ByteStream again(encoded.bytes);
  const Json second = DecodeTypedValues(again, types);
  fuzz::Check(second.ToText() == values.ToText(), "decoding what was encoded gives the same values");
  return 0;
}
