/*
 * Reads and writes single AMF3 values between a ByteReader or ByteWriter and a Variant. ReadValue
 * dispatches on the marker byte. Texts enter strings_. XML, dates, byte arrays, arrays and objects
 * enter objects_, and an array or object takes its entry before its contents are read, so entries
 * keep the order in which the values begin. Every text, store, member and table copy is charged to
 * the reader through Pay and PayTableCopy, and a reference pays the stored cost again. WriteValue
 * emits inline forms only, writes null where a length has no AMF3 header, and brackets arrays and
 * objects with Enter and Leave.
 */
#include "serialization/amf3/amf3_codec.h"

#include <cmath>

#include "serialization/coercion.h"
#include "serialization/dictionary/dict_store.h"

namespace yz {
namespace {

// Pairs a short wire alias with its full class name; reading maps alias to class, writing maps
// class to alias.
struct Alias {
  std::string_view alias;
  std::string_view className;
};

constexpr Alias kAliases[] = {
    {"DSK", "flex.messaging.messages.AcknowledgeMessageExt"},
    {"DSA", "flex.messaging.messages.AsyncMessageExt"},
    {"DSC", "flex.messaging.messages.CommandMessageExt"},
};

// Only these classes are written in externalizable form; any other class is written as a sealed
// object even when "__isExternal__" is true.
constexpr std::string_view kKnownExternalClasses[] = {
    "flex.messaging.messages.AcknowledgeMessageExt",
    "flex.messaging.messages.AsyncMessageExt",
    "flex.messaging.messages.CommandMessageExt",
    "flex.messaging.messages.AbstractMessage",
    "flex.messaging.io.ArrayCollection",
    "flex.messaging.io.ArrayList",
    "flex.messaging.messages.AcknowledgeMessage",
    "flex.messaging.messages.AsyncMessage",
    "flex.messaging.messages.CommandMessage",
    "flex.messaging.messages.ErrorMessage",
    "flex.messaging.io.ManagedObjectProxy",
    "flex.messaging.io.ObjectProxy",
    "flex.messaging.io.SerializationProxy",
};

// Prefix of the text value that an externalizable class outside "flex." reads as; the class name
// is appended to it.
constexpr std::string_view kExternalClassError = "AMF3::读取对象 - 错误：无法读取外部化的数据类型:";

void WriteMarker(ByteWriter& out, Amf3Marker marker) { out.WriteByte(static_cast<uint8_t>(marker)); }

// "flex.messaging.io.ArrayList" gives "ArrayList"; a name without a dot comes back whole, and a
// trailing dot gives an empty name.
std::string_view LastPart(std::string_view className) {
  const std::size_t dot = className.rfind('.');
  return dot == std::string_view::npos ? className : className.substr(dot + 1);
}

// Stands in for a traits reference past the end of traits_: not externalizable, not dynamic and
// without members, so the object reads as an empty store.
const std::shared_ptr<const Amf3Traits>& BlankTraits() {
  static const std::shared_ptr<const Amf3Traits> blank = std::make_shared<const Amf3Traits>();
  return blank;
}

}  // namespace

// At the end of input, no byte is consumed and the result is empty. Only arrays and objects, the
// kinds that recurse, are read inside in.Nested.
Variant Amf3Codec::ReadValue(ByteReader& in) {
  if (!in.More()) return {};
  switch (static_cast<Amf3Marker>(in.ReadByte())) {
    case Amf3Marker::False:
      return Variant::Logical(false);
    case Amf3Marker::True:
      return Variant::Logical(true);
    case Amf3Marker::Integer:
      return ReadInteger(in);
    case Amf3Marker::Double:
      return ReadDouble(in);
    case Amf3Marker::String:
      return Variant::Text(ReadString(in));
    case Amf3Marker::XmlDocument:
    case Amf3Marker::Xml:
      return ReadXml(in);
    case Amf3Marker::Date:
      return ReadDate(in);
    case Amf3Marker::Array:
      return in.Nested([&] { return ReadArray(in); });
    case Amf3Marker::Object:
      return in.Nested([&] { return ReadObject(in); });
    case Amf3Marker::ByteArray:
      return ReadByteArray(in);
    default:
      // Undefined, null and unknown markers: only the marker is read.
      return {};
  }
}

// Shifting left by 3 moves U29 bit 28 into the sign bit, and the arithmetic shift back spreads it:
// 0x1FFFFFFF gives -1, and 0x0FFFFFFF gives 268435455.
Variant Amf3Codec::ReadInteger(ByteReader& in) {
  // 29 bits, sign-extended.
  const auto shifted = static_cast<int32_t>(ReadU29(in) << 3);
  return Variant::Number(shifted >> 3);
}

// The first three bytes give 7 bits each while bit 7 is set; a fourth byte gives all 8 bits, for
// 29 in all. Bytes 0x81 0x00 read as 128.
uint32_t Amf3Codec::ReadU29(ByteReader& in) {
  uint32_t value = 0;
  for (int i = 0; i < 3; ++i) {
    const uint8_t byte = in.ReadByte();
    value = (value << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) return value;
  }
  return (value << 8) | in.ReadByte();
}

// Bits above 28 are dropped, and the byte count follows the range. For 200 the bytes are 0x81
// 0x48; above 0x1FFFFF, the last byte carries 8 bits without a continuation flag.
void Amf3Codec::WriteU29(ByteWriter& out, uint32_t value) {
  value &= 0x1FFFFFFF;
  if (value > 0x1FFFFF) {
    out.WriteByte(static_cast<uint8_t>((value >> 22) | 0x80));
    out.WriteByte(static_cast<uint8_t>(((value >> 15) & 0x7F) | 0x80));
    out.WriteByte(static_cast<uint8_t>(((value >> 8) & 0x7F) | 0x80));
    out.WriteByte(static_cast<uint8_t>(value & 0xFF));
  } else if (value > 0x3FFF) {
    out.WriteByte(static_cast<uint8_t>((value >> 14) | 0x80));
    out.WriteByte(static_cast<uint8_t>(((value >> 7) & 0x7F) | 0x80));
    out.WriteByte(static_cast<uint8_t>(value & 0x7F));
  } else if (value > 0x7F) {
    out.WriteByte(static_cast<uint8_t>((value >> 7) | 0x80));
    out.WriteByte(static_cast<uint8_t>(value & 0x7F));
  } else {
    out.WriteByte(static_cast<uint8_t>(value));
  }
}

Variant Amf3Codec::ReadDouble(ByteReader& in) { return Variant::Number(in.ReadDouble()); }

// Header bit 0 clear marks a reference to strings_[header >> 1], and the copy is paid for again.
// Otherwise header >> 1 is the UTF-8 length: 0x07 means three inline bytes.
std::string Amf3Codec::ReadString(ByteReader& in) {
  if (!in.More()) return {};
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) {
    const std::size_t index = header >> 1;
    // A missing or unaffordable reference gives empty text, which the member and key loops take as
    // the end of their list.
    if (index >= strings_.size() || !in.Pay(strings_[index].size())) return {};
    return strings_[index];
  }
  if ((header >> 1) < 1) return {};  // the empty text never enters the table
  std::string text = in.ReadUtfBytes(header >> 1);
  // The new text is paid for twice: once as read, and once for the copy kept in strings_.
  if (!PayWithCopy(in, text.size())) return {};
  strings_.push_back(text);
  return text;
}

void Amf3Codec::WriteString(ByteWriter& out, std::string_view text) {
  // Only names can get here at this length (values are written as null):
  // such a name is written empty rather than with a length that lies.
  if (text.size() >= kAmf3LengthLimit) text = {};
  // Always inline: "abc" gets header 0x07.
  WriteU29(out, static_cast<uint32_t>(text.size() << 1) | 1);
  out.WriteBytes(text);
}

// XML whose length has no AMF3 header is written as null. Either source form goes out under the
// Xml marker.
void Amf3Codec::WriteXml(ByteWriter& out, std::string_view text) {
  if (text.size() >= kAmf3LengthLimit) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf3Marker::Xml);
  WriteString(out, text);
}

// Both XML markers read as Text. The cost stored is the text size, so each later reference pays it
// again.
Variant Amf3Codec::ReadXml(ByteReader& in) {
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) return ObjectReference(in, header >> 1);
  std::string text = in.ReadUtfBytes(header >> 1);
  if (!PayWithCopy(in, text.size())) return {};
  const std::size_t cost = text.size();
  Variant value = Variant::Text(std::move(text));
  Settle(AddObject(Variant()), value, cost);
  return value;
}

// A referenced entry goes through ToDate. An inline date enters with cost 0, so references to it
// pay nothing.
Variant Amf3Codec::ReadDate(ByteReader& in) {
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) {
    const Variant entry = ObjectReference(in, header >> 1);
    return entry.IsEmpty() ? entry : Variant::Date(ToDate(entry));
  }
  // The header's remaining bits are not used; the date follows as a double.
  Variant value = Variant::Date(in.ReadDate());
  AddObject(value);
  return value;
}

// Raw bytes become a Bytes value, entered with their size as cost, like XML.
Variant Amf3Codec::ReadByteArray(ByteReader& in) {
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) return ObjectReference(in, header >> 1);
  const std::string_view bytes = in.ReadBytes(header >> 1);
  if (!PayWithCopy(in, bytes.size())) return {};
  Variant value = Variant::Bytes(std::string(bytes));
  Settle(AddObject(Variant()), value, bytes.size());
  return value;
}

void Amf3Codec::WriteByteArray(ByteWriter& out, std::string_view bytes) {
  if (bytes.size() >= kAmf3LengthLimit) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf3Marker::ByteArray);
  // The header is the length shifted left, with the inline bit set.
  WriteU29(out, static_cast<uint32_t>(bytes.size() << 1) | 1);
  out.WriteBytes(bytes);
}

// The header gives the dense count. Key/value pairs ending at an empty key come next, then the
// dense values. Only pairs give an Object; only dense values give a VariantArray; both give a
// two-element array holding the Object and then the dense array.
Variant Amf3Codec::ReadArray(ByteReader& in) {
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) return ObjectReference(in, header >> 1);
  // Entered before the contents, so nested values take the indices after it.
  const std::size_t entry = AddObject(Variant());
  const std::size_t madeBefore = in.made();

  std::shared_ptr<DictStore> associative;
  std::string key = ReadString(in);
  // A store is made only when kStoreCost is paid.
  if (!key.empty() && in.Pay(kStoreCost)) {
    associative = std::make_shared<DictStore>();
    while (!key.empty()) {
      Variant value = ReadValue(in);
      // A member the allowance cannot cover ends the associative part, and its value is dropped.
      if (!in.Pay(kMemberCost + key.size())) break;
      associative->Put(std::move(key), std::move(value));
      key = ReadString(in);
    }
  }

  const std::size_t count = header >> 1;
  std::vector<Variant> dense;
  if (count >= 1) {
    // All dense slots are paid up front at kValueCost each. A failure returns empty and leaves the
    // array's entry empty.
    if (!in.Pay(count * kValueCost)) return {};
    dense.resize(count);
    for (Variant& item : dense) {
      item = ReadValue(in);
      if (!in.More()) break;  // the rest stay empty
    }
  }

  Variant result;
  std::size_t cost = 0;  // an associative part alone is shared, not copied
  if (associative && count >= 1) {
    std::vector<Variant> both;
    both.push_back(Variant::Object(std::move(associative)));
    both.push_back(Variant::Array(Variant::Kind::VariantArray, std::move(dense)));
    result = Variant::Array(Variant::Kind::VariantArray, std::move(both));
    // Cost is what in.made() grew by while the contents were read.
    cost = in.made() - madeBefore;
  } else if (associative) {
    result = Variant::Object(std::move(associative));
  } else {
    result = Variant::Array(Variant::Kind::VariantArray, std::move(dense));
    cost = in.made() - madeBefore;
  }
  // The table keeps a copy of the array, and with it of every array and
  // text inside. A copy the allowance cannot cover is not made (the read
  // stops there): a reference to the array then finds nothing.
  if (in.PayTableCopy(cost)) Settle(entry, result, cost);
  return result;
}

// Bit 0 clear marks an object reference. Low bits 01 mark a traits reference, at header >> 2.
// Otherwise traits are inline: bit 2 externalizable, bit 3 dynamic, header >> 4 sealed members. So
// 0x0B is inline, dynamic, with no sealed members.
Variant Amf3Codec::ReadObject(ByteReader& in) {
  const uint32_t header = ReadU29(in);
  if ((header & 1) == 0) return ObjectReference(in, header >> 1);

  std::shared_ptr<const Amf3Traits> traits;
  if ((header & 3) == 1) {
    const std::size_t index = header >> 2;
    traits = index < traits_.size() ? traits_[index] : BlankTraits();
  } else {
    auto inline_traits = std::make_shared<Amf3Traits>();
    inline_traits->externalizable = (header & 4) != 0;
    inline_traits->dynamic = (header & 8) != 0;
    inline_traits->memberCount = static_cast<int32_t>(header >> 4);
    inline_traits->className = ReadString(in);
    for (int32_t i = 0; i < inline_traits->memberCount; ++i) {
      // Each name is paid at sizeof(std::string) before it is read, and a refusal leaves fewer
      // names than memberCount.
      if (!in.Pay(sizeof(std::string))) break;
      inline_traits->memberNames.push_back(ReadString(in));
      if (!in.More()) break;
    }
    // An empty class name becomes "Object", and a known alias ("DSK", "DSA", "DSC") is replaced by
    // its full class name.
    if (inline_traits->className.empty()) inline_traits->className = "Object";
    if (std::string alias = AliasToClass(inline_traits->className); !alias.empty()) {
      inline_traits->className = std::move(alias);
    }
    // Traits are appended before the object's own entry; the two tables are numbered
    // independently.
    traits_.push_back(inline_traits);
    traits = std::move(inline_traits);
  }

  const std::size_t entry = AddObject(Variant());
  const std::size_t madeBefore = in.made();
  Variant value;
  if (!traits->externalizable) {
    value = ReadMembers(in, *traits);
  } else if (traits->className.starts_with("flex.")) {
    value = ReadExternal(in, LastPart(traits->className));
  } else {
    // The external form of an unknown class cannot be skipped: what follows
    // in the same stream is read from the wrong place. Every reference to
    // the class's traits makes the text anew, so each one is paid for.
    const std::size_t size = kExternalClassError.size() + traits->className.size();
    if (!PayWithCopy(in, size)) return {};
    value = Variant::Text(std::string(kExternalClassError) + traits->className);
  }
  // A store is shared rather than copied, so a reference to an Object costs nothing extra. Any
  // other result costs the growth of in.made().
  Settle(entry, value, value.kind() == Variant::Kind::Object ? 0 : in.made() - madeBefore);
  return value;
}

// Sealed values are read in memberNames order, then, when dynamic, key/value pairs until an empty
// key. Each value is read before its member is paid, and a refusal stops the loop.
Variant Amf3Codec::ReadMembers(ByteReader& in, const Amf3Traits& traits) {
  if (!in.Pay(kStoreCost)) return {};
  auto store = std::make_shared<DictStore>();
  for (const std::string& name : traits.memberNames) {
    Variant value = ReadValue(in);
    if (!in.Pay(kMemberCost + name.size())) break;
    store->Put(name, std::move(value));
    if (!in.More()) break;
  }
  if (traits.dynamic) {
    std::string key = ReadString(in);
    while (!key.empty() && in.More()) {
      Variant value = ReadValue(in);
      if (!in.Pay(kMemberCost + key.size())) break;
      store->Put(std::move(key), std::move(value));
      key = ReadString(in);
    }
  }
  return Variant::Object(std::move(store));
}

// An entry whose contents are still being read holds an empty Variant, so a reference to an
// enclosing array or object gives empty.
Variant Amf3Codec::ObjectReference(ByteReader& in, uint32_t index) {
  if (index >= objects_.size() || !in.Pay(objects_[index].cost)) return {};
  return objects_[index].value;
}

// Short-circuits: the table copy is paid only when the first payment succeeds.
bool Amf3Codec::PayWithCopy(ByteReader& in, std::size_t size) { return in.Pay(size) && in.PayTableCopy(size); }

// entry counts from 1, as returned by AddObject. The cost is set after the replace, because
// AddObject resets it to 0.
void Amf3Codec::Settle(std::size_t entry, const Variant& value, std::size_t cost) {
  AddObject(value, entry, true);
  objects_[entry - 1].cost = cost;
}

std::string Amf3Codec::GetString(std::size_t index) const {
  return index < strings_.size() ? strings_[index] : std::string();
}

Variant Amf3Codec::GetObject(std::size_t index) const {
  return index < objects_.size() ? objects_[index].value : Variant();
}

Amf3Traits Amf3Codec::GetTraits(std::size_t index) const {
  return index < traits_.size() ? *traits_[index] : Amf3Traits();
}

// A replace with an index outside 1..size changes nothing; the size is returned either way.
std::size_t Amf3Codec::AddObject(const Variant& value, std::size_t index, bool replace) {
  if (!replace) {
    objects_.push_back({value, 0});
  } else if (index >= 1 && index <= objects_.size()) {
    objects_[index - 1] = {value, 0};
  }
  return objects_.size();
}

std::size_t Amf3Codec::AddTraits(const Amf3Traits& traits, std::size_t index, bool replace) {
  if (!replace) {
    traits_.push_back(std::make_shared<const Amf3Traits>(traits));
  } else if (index >= 1 && index <= traits_.size()) {
    traits_[index - 1] = std::make_shared<const Amf3Traits>(traits);
  }
  return traits_.size();
}

void Amf3Codec::WriteValue(ByteWriter& out, const Variant& value) {
  using Kind = Variant::Kind;
  // Once the writer reports Exceeded, nothing more is written.
  if (out.Exceeded()) return;
  switch (value.kind()) {
    case Kind::Empty:
    case Kind::Error:
    case Kind::Other:
      WriteNull(out);
      break;
    case Kind::Number:
      WriteNumber(out, value);
      break;
    case Kind::Text:
      WriteText(out, value);
      break;
    case Kind::Logical:
      WriteBoolean(out, value);
      break;
    case Kind::Date:
      WriteDate(out, value);
      break;
    case Kind::Object:
      WriteObject(out, value);
      break;
    // Every array kind, byte blocks included, goes to WriteArray.
    default:
      WriteArray(out, value);
      break;
  }
}

void Amf3Codec::WriteNull(ByteWriter& out) { WriteMarker(out, Amf3Marker::Null); }

void Amf3Codec::WriteNumber(ByteWriter& out, const Variant& value) {
  const double x = value.number();
  const double whole = std::trunc(x);
  // Whole numbers from 0 to 2^28 - 1 (within 1e-7) take the integer form;
  // negatives, fractions, larger values and NaN go as doubles.
  if (x >= -0.0000001 && std::fabs(x - whole) <= 0.0000001 && x - 268435455.0 <= 0.0000001) {
    WriteMarker(out, Amf3Marker::Integer);
    // -0.00000005 passes the test and is clamped to 0; 5.00000001 writes 5; 268435455 is the
    // largest integer, and 268435456 goes as a double.
    WriteU29(out, static_cast<uint32_t>(std::fmax(whole, 0.0)));
    return;
  }
  WriteMarker(out, Amf3Marker::Double);
  out.WriteDouble(x);
}

void Amf3Codec::WriteText(ByteWriter& out, const Variant& value) {
  if (value.text().size() >= kAmf3LengthLimit) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf3Marker::String);
  WriteString(out, value.text());
}

void Amf3Codec::WriteBoolean(ByteWriter& out, const Variant& value) {
  WriteMarker(out, value.logical() ? Amf3Marker::True : Amf3Marker::False);
}

void Amf3Codec::WriteDate(ByteWriter& out, const Variant& value) {
  WriteMarker(out, Amf3Marker::Date);
  // U29 header with only the inline bit set, then the date as a double.
  out.WriteByte(0x01);
  out.WriteDate(value.number());
}

// Dense only, with an empty associative part. A byte block goes out as Integer values from 0 to
// 255, one per byte.
void Amf3Codec::WriteArray(ByteWriter& out, const Variant& value) {
  const std::size_t count = value.ArraySize();
  if (count >= kAmf3LengthLimit || !out.Enter(nullptr)) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf3Marker::Array);
  WriteU29(out, static_cast<uint32_t>(count << 1) | 1);
  out.WriteByte(0x01);  // no associative part
  if (value.IsByteBlock()) {
    for (const char byte : value.text()) {
      WriteMarker(out, Amf3Marker::Integer);
      WriteU29(out, static_cast<unsigned char>(byte));
    }
  } else {
    for (const Variant& element : value.elements()) WriteValue(out, element);
  }
  out.Leave();
}

// Checked in order: "__ByteArray__", "__XmlString__", then "__className__". Without a class name,
// all members go out as an anonymous sealed object. With one, the externalizable form needs
// "__isExternal__" and a known class; otherwise the members of "__classData__" go out sealed under
// that name.
void Amf3Codec::WriteObject(ByteWriter& out, const Variant& value) {
  Dictionary dictionary;
  dictionary.FromVariant(value);
  const DictStore& store = dictionary.store();
  if (store.Find("__ByteArray__") >= 0) {
    WriteByteArray(out, dictionary.GetBytes("__ByteArray__"));
    return;
  }
  if (store.Find("__XmlString__") >= 0) {
    WriteXml(out, dictionary.GetText("__XmlString__"));
    return;
  }
  // When Enter refuses, null is written and Leave is not called.
  if (!out.Enter(&store)) {
    WriteNull(out);
    return;
  }
  if (store.Find("__className__") < 0) {
    WriteSealedObject(out, "", store);
  } else {
    const std::string className = dictionary.GetText("__className__");
    if (dictionary.GetBoolean("__isExternal__") && IsKnownExternalClass(className)) {
      WriteMarker(out, Amf3Marker::Object);
      WriteU29(out, 0x07);  // inline traits, externalizable, no sealed members
      const std::string alias = ClassToAlias(className);
      // "flex.messaging.messages.AsyncMessageExt" goes out as "DSA".
      WriteString(out, alias.empty() ? className : alias);
      WriteExternal(out, dictionary.GetVariant("__classData__"), LastPart(className));
    } else {
      Dictionary data = dictionary.GetDictionary("__classData__");
      WriteSealedObject(out, className, data.store());
    }
  }
  out.Leave();
}

void Amf3Codec::WriteSealedObject(ByteWriter& out, std::string_view className, const DictStore& members) {
  // The member count shares a 29-bit header with four flag bits.
  if (members.size() >= kAmf3MaxSealedMembers) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf3Marker::Object);
  // Inline traits, sealed, not dynamic: two members give header 0x23. All names come first, then
  // the values in the same order.
  WriteU29(out, static_cast<uint32_t>(members.size() << 4) | 3);
  WriteString(out, className);
  for (std::size_t i = 0; i < members.size(); ++i) WriteString(out, members.KeyAt(i));
  for (std::size_t i = 0; i < members.size(); ++i) WriteValue(out, members.ValueAt(i));
}

std::string Amf3Codec::AliasToClass(std::string_view name) {
  for (const Alias& a : kAliases) {
    if (a.alias == name) return std::string(a.className);
  }
  return {};
}

std::string Amf3Codec::ClassToAlias(std::string_view name) {
  for (const Alias& a : kAliases) {
    if (a.className == name) return std::string(a.alias);
  }
  return {};
}

bool Amf3Codec::IsKnownExternalClass(std::string_view name) {
  for (const std::string_view known : kKnownExternalClasses) {
    if (known == name) return true;
  }
  return false;
}

// Every byte is kept, including the last one with bit 7 clear: 0x83 0x01 gives two flag bytes.
void Amf3Codec::ReadFlagBytes(ByteReader& in, std::vector<uint8_t>& flags) {
  flags.clear();
  uint8_t byte;
  do {
    byte = in.ReadByte();
    flags.push_back(byte);
  } while ((byte & 0x80) != 0);
}

}  // namespace yz
