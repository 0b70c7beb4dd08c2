#pragma once
// Amf0Codec: reads and writes one value in AMF0. A codec lives for one read
// or one write; its reference table only grows while reading. Objects and
// ECMA arrays read as Dictionary stores; a typed object's class name is
// dropped. The writer never emits references, typed objects, ECMA arrays,
// undefined or XML, and switches to AMF3 (marker 17) for an object that
// carries "__className__" with "__classData__", or "__ByteArray__".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/byte_io.h"
#include "serialization/variant.h"

namespace yz {

enum class Amf0Marker : uint8_t {
  Number = 0,
  Boolean = 1,
  String = 2,
  Object = 3,
  MovieClip = 4,
  Null = 5,
  Undefined = 6,
  Reference = 7,
  EcmaArray = 8,
  ObjectEnd = 9,
  StrictArray = 10,
  Date = 11,
  LongString = 12,
  Unsupported = 13,
  RecordSet = 14,
  XmlDocument = 15,
  TypedObject = 16,
  AvmPlus = 17,
};

// Texts longer than this many UTF-8 bytes are written as long strings.
inline constexpr std::size_t kAmf0ShortStringLimit = 10240;

class Amf0Codec {
 public:
  // Reads one value; without a marker given, the marker is read first.
  Variant ReadValue(ByteReader& in, uint8_t marker = 0, bool markerGiven = false);
  Variant ReadNumber(ByteReader& in);
  Variant ReadBoolean(ByteReader& in);
  Variant ReadString(ByteReader& in);
  Variant ReadObject(ByteReader& in);
  Variant ReadDate(ByteReader& in);
  Variant ReadStrictArray(ByteReader& in);
  Variant ReadReference(ByteReader& in);
  Variant ReadEcmaArray(ByteReader& in);
  Variant ReadLongString(ByteReader& in);
  Variant ReadXmlDocument(ByteReader& in);
  Variant ReadTypedObject(ByteReader& in);

  // Appends (replace false) or puts value in place of entry `index`, counted
  // from 1 (replace true, 1 <= index <= size). Gives the table's size.
  std::size_t AddReference(const Variant& value, std::size_t index = 0, bool replace = false);
  // A copy of the entry with wire index `index` (from 0), or empty.
  Variant GetReference(std::size_t index) const;

  void WriteValue(ByteWriter& out, const Variant& value);
  void WriteString(ByteWriter& out, const Variant& value);
  void WriteLongString(ByteWriter& out, const Variant& value);
  void WriteNumber(ByteWriter& out, const Variant& value);
  void WriteBoolean(ByteWriter& out, const Variant& value);
  void WriteDate(ByteWriter& out, const Variant& value);
  void WriteStrictArray(ByteWriter& out, const Variant& value);
  void WriteObject(ByteWriter& out, const Variant& value);
  void WriteObjectEnd(ByteWriter& out);
  void WriteNull(ByteWriter& out);

 private:
  struct Entry {
    Variant value;
    std::size_t cost;  // what a copy of the value costs the read
  };

  // The members of an object or ECMA array, its entry already taken.
  Variant ReadMembers(ByteReader& in, std::size_t entry);
  void Settle(std::size_t entry, const Variant& value, std::size_t cost);

  std::vector<Entry> references_;
};

}  // namespace yz
