#pragma once
// Amf3Codec: reads and writes one value in AMF3, with its string, object and
// traits reference tables, class aliases and the externalizable Flex
// messaging classes (flex_messages.cpp). A codec lives for one read or one
// write, or for one AVM+ value inside AMF0. A read object carries its
// members only, never its class name. The writer never emits references or
// dynamic members.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/byte_io.h"
#include "serialization/dictionary/dictionary.h"
#include "serialization/variant.h"

namespace yz {

enum class Amf3Marker : uint8_t {
  Undefined = 0,
  Null = 1,
  False = 2,
  True = 3,
  Integer = 4,
  Double = 5,
  String = 6,
  XmlDocument = 7,
  Date = 8,
  Array = 9,
  Object = 10,
  Xml = 11,
  ByteArray = 12,
};

inline constexpr uint32_t kAmf3MaxU29 = 0x0FFFFFFF;
// Texts and byte blocks this long or longer have no AMF3 length.
inline constexpr std::size_t kAmf3LengthLimit = std::size_t{1} << 28;
// Objects with this many members or more have no AMF3 header; they are
// written as null.
inline constexpr std::size_t kAmf3MaxSealedMembers = std::size_t{1} << 25;

struct Amf3Traits {
  std::string className;
  std::vector<std::string> memberNames;
  int32_t memberCount = 0;
  bool externalizable = false;
  bool dynamic = false;
};

class Amf3Codec {
 public:
  Variant ReadValue(ByteReader& in);
  Variant ReadInteger(ByteReader& in);
  uint32_t ReadU29(ByteReader& in);
  void WriteU29(ByteWriter& out, uint32_t value);
  Variant ReadDouble(ByteReader& in);
  std::string ReadString(ByteReader& in);
  void WriteString(ByteWriter& out, std::string_view text);
  void WriteXml(ByteWriter& out, std::string_view text);
  Variant ReadXml(ByteReader& in);
  Variant ReadDate(ByteReader& in);
  Variant ReadArray(ByteReader& in);
  Variant ReadObject(ByteReader& in);

  // Table entries by wire index (from 0): the entry, or "", empty, the blank
  // traits record.
  std::string GetString(std::size_t index) const;
  Variant GetObject(std::size_t index) const;
  Amf3Traits GetTraits(std::size_t index) const;
  // Append (replace false) or put in place of entry `index`, counted from 1.
  // Give the table's size.
  std::size_t AddObject(const Variant& value, std::size_t index = 0, bool replace = false);
  std::size_t AddTraits(const Amf3Traits& traits, std::size_t index = 0, bool replace = false);

  void WriteValue(ByteWriter& out, const Variant& value);
  void WriteObject(ByteWriter& out, const Variant& value);
  void WriteNull(ByteWriter& out);
  void WriteNumber(ByteWriter& out, const Variant& value);
  void WriteText(ByteWriter& out, const Variant& value);
  void WriteBoolean(ByteWriter& out, const Variant& value);
  void WriteDate(ByteWriter& out, const Variant& value);
  void WriteArray(ByteWriter& out, const Variant& value);

  static std::string AliasToClass(std::string_view name);
  static std::string ClassToAlias(std::string_view name);
  static bool IsKnownExternalClass(std::string_view name);

  Variant ReadByteArray(ByteReader& in);
  void WriteByteArray(ByteWriter& out, std::string_view bytes);
  // The externalizable class of this short name (the part after the last
  // "."); an unknown or empty name gives empty and reads nothing.
  Variant ReadExternal(ByteReader& in, std::string_view shortName);
  // One byte, and one more after every byte with bit 7 set.
  void ReadFlagBytes(ByteReader& in, std::vector<uint8_t>& flags);

  // The Flex messaging classes (flex_messages.cpp).
  Variant ReadAbstractMessage(ByteReader& in);
  Variant ReadAsyncMessage(ByteReader& in);
  Variant ReadAsyncMessageExt(ByteReader& in) { return ReadAsyncMessage(in); }
  Variant ReadAcknowledgeMessage(ByteReader& in);
  Variant ReadAcknowledgeMessageExt(ByteReader& in) { return ReadAcknowledgeMessage(in); }
  Variant ReadCommandMessage(ByteReader& in);
  Variant ReadCommandMessageExt(ByteReader& in) { return ReadCommandMessage(in); }
  Variant ReadErrorMessage(ByteReader& in) { return ReadAcknowledgeMessage(in); }
  Variant ReadArrayCollection(ByteReader& in);
  Variant ReadArrayList(ByteReader& in) { return ReadArrayCollection(in); }
  Variant ReadObjectProxy(ByteReader& in);
  Variant ReadManagedObjectProxy(ByteReader& in) { return ReadObjectProxy(in); }
  Variant ReadSerializationProxy(ByteReader& in);
  // Sixteen bytes as 8-4-4-4-12 upper-case hex; any other length gives "".
  static std::string UuidBytesToText(const Variant& value);
  // Each element as a number, truncated, its low 8 bits; not an array: none.
  static std::string NumberArrayToBytes(const Variant& value);
  // The external form of `data` by the writer of this short name; a name
  // outside the thirteen writes nothing.
  void WriteExternal(ByteWriter& out, const Variant& data, std::string_view shortName);
  // Whether the member holds a value worth sending (not missing, empty, an
  // error, null, or an array of errors).
  static bool HasValue(Dictionary& dictionary, std::string_view key);
  void WriteAbstractMessage(ByteWriter& out, const Variant& data);
  void WriteAsyncMessage(ByteWriter& out, const Variant& data);
  void WriteAsyncMessageExt(ByteWriter& out, const Variant& data) { WriteAsyncMessage(out, data); }
  void WriteAcknowledgeMessage(ByteWriter& out, const Variant& data);
  void WriteAcknowledgeMessageExt(ByteWriter& out, const Variant& data) { WriteAcknowledgeMessage(out, data); }
  void WriteCommandMessage(ByteWriter& out, const Variant& data);
  void WriteCommandMessageExt(ByteWriter& out, const Variant& data) { WriteCommandMessage(out, data); }
  void WriteErrorMessage(ByteWriter& out, const Variant& data) { WriteAcknowledgeMessage(out, data); }
  void WriteArrayCollection(ByteWriter& out, const Variant& data);
  void WriteArrayList(ByteWriter& out, const Variant& data) { WriteArrayCollection(out, data); }
  void WriteObjectProxy(ByteWriter& out, const Variant& data);
  void WriteManagedObjectProxy(ByteWriter& out, const Variant& data) { WriteObjectProxy(out, data); }
  void WriteSerializationProxy(ByteWriter& out, const Variant& data);

 private:
  struct ObjectEntry {
    Variant value;
    std::size_t cost;  // what a copy of the value costs the read
  };

  // A table entry by reference, paid for; empty when missing or unaffordable.
  Variant ObjectReference(ByteReader& in, uint32_t index);
  void Settle(std::size_t entry, const Variant& value, std::size_t cost);
  // Pays for something made and for the copy a table keeps of it.
  static bool PayWithCopy(ByteReader& in, std::size_t size);
  // Pays for a store a Flex reader makes and its members' keys.
  static bool PayStore(ByteReader& in, std::initializer_list<std::string_view> keys);
  static bool PayMember(ByteReader& in, std::string_view key, std::size_t textSize = 0);
  // Reads a value and keeps it under the key as UUID text.
  void SetUuid(ByteReader& in, Dictionary& message, std::string_view key);
  // The members of a plain object by its traits.
  Variant ReadMembers(ByteReader& in, const Amf3Traits& traits);
  // Reads one value that the class does not keep.
  void Skip(ByteReader& in) { ReadValue(in); }
  void SkipBits(ByteReader& in, uint8_t flags, uint8_t fromBit, uint8_t toBit);
  void WriteSealedObject(ByteWriter& out, std::string_view className, const DictStore& members);

  std::vector<ObjectEntry> objects_;
  std::vector<std::string> strings_;
  // Shared so that a record stays put while the table grows under a read.
  std::vector<std::shared_ptr<const Amf3Traits>> traits_;
};

}  // namespace yz
