/*
 * Reads and writes AMF0 values as Variants. ReadValue chooses a reader from a marker byte.
 * Objects, ECMA arrays and strict arrays reserve a slot in references_ before their contents are
 * read, so that a Reference met later keeps the writer's numbering, and they fill that slot when
 * they are done. Reads charge sizes to the ByteReader's allowance through Pay, and a refused
 * charge ends the value. Writing maps each Variant kind to a marker. Objects that carry the AMF3
 * class keys or the byte-array key go through an AMF3 codec behind an AvmPlus marker.
 */
#include "serialization/amf0/amf0_codec.h"

#include "serialization/amf3/amf3_codec.h"
#include "serialization/dictionary/dict_store.h"
#include "serialization/dictionary/dictionary.h"

namespace yz {
namespace {

void WriteMarker(ByteWriter& out, Amf0Marker marker) { out.WriteByte(static_cast<uint8_t>(marker)); }

// True when the store has both __className__ and __classData__, or has __ByteArray__. Such objects
// are written through Amf3Codec.
bool SwitchesToAmf3(const DictStore& store) {
  return (store.Find("__className__") >= 0 && store.Find("__classData__") >= 0) || store.Find("__ByteArray__") >= 0;
}

}  // namespace

// ReadMembers sets markerGiven because it has already read a member's marker to test for the end
// of the object. A reader with no bytes left yields an empty Variant without reading anything.
Variant Amf0Codec::ReadValue(ByteReader& in, uint8_t marker, bool markerGiven) {
  if (!in.More()) return {};
  if (!markerGiven) marker = in.ReadByte();
  switch (static_cast<Amf0Marker>(marker)) {
    case Amf0Marker::Number:
      return ReadNumber(in);
    case Amf0Marker::Boolean:
      return ReadBoolean(in);
    case Amf0Marker::String:
      return ReadString(in);
    case Amf0Marker::Object:
      return in.Nested([&] { return ReadObject(in); });
    case Amf0Marker::Reference:
      return ReadReference(in);
    case Amf0Marker::EcmaArray:
      return in.Nested([&] { return ReadEcmaArray(in); });
    case Amf0Marker::StrictArray:
      return in.Nested([&] { return ReadStrictArray(in); });
    case Amf0Marker::Date:
      return ReadDate(in);
    case Amf0Marker::LongString:
      return ReadLongString(in);
    case Amf0Marker::XmlDocument:
      return ReadXmlDocument(in);
    case Amf0Marker::TypedObject:
      return in.Nested([&] { return ReadTypedObject(in); });
    case Amf0Marker::AvmPlus: {
      // One AMF3 value with tables of its own.
      Amf3Codec amf3;
      return amf3.ReadValue(in);
    }
    default:
      // Movie clip, null, undefined, object end, unsupported, record set
      // and unknown markers: nothing more is read.
      return {};
  }
}

Variant Amf0Codec::ReadNumber(ByteReader& in) { return Variant::Number(in.ReadDouble()); }

Variant Amf0Codec::ReadBoolean(ByteReader& in) { return Variant::Logical(in.ReadByte() != 0); }

Variant Amf0Codec::ReadString(ByteReader& in) {
  std::string text = in.ReadUtf();
  // The text is charged after it has been decoded. A refused charge turns the string into an empty
  // Variant.
  if (!in.Pay(text.size())) return {};
  return Variant::Text(std::move(text));
}

Variant Amf0Codec::ReadObject(ByteReader& in) { return ReadMembers(in, AddReference(Variant())); }

Variant Amf0Codec::ReadEcmaArray(ByteReader& in) {
  const std::size_t entry = AddReference(Variant());
  in.ReadInt();  // the element count says nothing the members do not
  return ReadMembers(in, entry);
}

Variant Amf0Codec::ReadTypedObject(ByteReader& in) {
  in.ReadUtf();  // the class name is not kept
  return ReadObject(in);
}

Variant Amf0Codec::ReadMembers(ByteReader& in, std::size_t entry) {
  // kStoreCost is charged first, so an object the allowance refuses comes back empty before any
  // member is read.
  if (!in.Pay(kStoreCost)) return {};
  auto store = std::make_shared<DictStore>();
  std::string name = in.ReadUtf();
  uint8_t marker = in.ReadByte();
  // An empty name ends the object (its object-end marker is consumed with
  // it), and so does a member whose marker is the last byte.
  while (!name.empty() && marker != static_cast<uint8_t>(Amf0Marker::ObjectEnd) && in.More()) {
    Variant value = ReadValue(in, marker, true);
    // A member costs kMemberCost plus the length of its name, charged after its value is read.
    // When the charge is refused, that value is dropped and the object keeps only the members read
    // before it.
    if (!in.Pay(kMemberCost + name.size())) break;
    store->Put(std::move(name), std::move(value));
    name = in.ReadUtf();
    marker = in.ReadByte();
  }
  Variant result = Variant::Object(std::move(store));
  // The object is recorded with cost 0, so a Reference to it is charged nothing.
  Settle(entry, result, 0);
  return result;
}

Variant Amf0Codec::ReadStrictArray(ByteReader& in) {
  // A negative count has no meaning: such an array reads as [].
  const int64_t count = std::max<int64_t>(in.ReadInt(), 0);
  const std::size_t slots = static_cast<std::size_t>(count);
  // Example: a count of 3 charges 3 * kValueCost and sizes items to 3 before any element is read.
  if (!in.Pay(slots * kValueCost)) return {};
  std::vector<Variant> items(slots);
  // The slot is reserved only after the charge succeeds, so a refused array takes no slot, and
  // containers inside it are numbered after it.
  const std::size_t entry = AddReference(Variant());
  const std::size_t madeBefore = in.made();
  for (Variant& item : items) {
    item = ReadValue(in);
    if (!in.More()) break;  // the rest stay empty
  }
  Variant result = Variant::Array(Variant::Kind::VariantArray, std::move(items));
  // The table keeps a copy of the array, and so does every reference to it:
  // with it, every array and text inside. A copy the allowance cannot cover
  // is not made (the read stops there): a reference then finds nothing.
  const std::size_t cost = slots * kValueCost + (in.made() - madeBefore);
  if (in.PayTableCopy(cost)) Settle(entry, result, cost);
  return result;
}

Variant Amf0Codec::ReadDate(ByteReader& in) {
  const DateTimeValue date = in.ReadDate();
  in.ReadShort();  // the time zone is ignored
  return Variant::Date(date);
}

Variant Amf0Codec::ReadLongString(ByteReader& in) {
  std::string text = in.ReadUtfBytes(in.ReadInt());
  if (!in.Pay(text.size())) return {};
  return Variant::Text(std::move(text));
}

Variant Amf0Codec::ReadXmlDocument(ByteReader& in) { return ReadLongString(in); }

Variant Amf0Codec::ReadReference(ByteReader& in) {
  const std::size_t index = in.ReadUnsignedShort();
  // index counts from 0 into references_, while AddReference hands out entries counted from 1. The
  // first container read takes entry 1, which is slot 0, so a Reference with index 0 inside it
  // finds the empty placeholder. Each use is charged the cost that Settle recorded.
  if (index >= references_.size() || !in.Pay(references_[index].cost)) return {};
  return references_[index].value;
}

// Without replace, a slot is appended and the new size becomes that slot's entry, counted from 1.
// With replace, the slot for entry index is overwritten only when index is in range. Either change
// resets the slot's cost to 0.
std::size_t Amf0Codec::AddReference(const Variant& value, std::size_t index, bool replace) {
  if (!replace) {
    references_.push_back({value, 0});
  } else if (index >= 1 && index <= references_.size()) {
    references_[index - 1] = {value, 0};
  }
  return references_.size();
}

// Settle fills a reserved entry and then sets its cost, because AddReference reset that cost to 0.
void Amf0Codec::Settle(std::size_t entry, const Variant& value, std::size_t cost) {
  AddReference(value, entry, true);
  references_[entry - 1].cost = cost;
}

Variant Amf0Codec::GetReference(std::size_t index) const {
  return index < references_.size() ? references_[index].value : Variant();
}

void Amf0Codec::WriteValue(ByteWriter& out, const Variant& value) {
  using Kind = Variant::Kind;
  // Once the writer reports Exceeded, every further value is skipped, so nested writes stop adding
  // bytes.
  if (out.Exceeded()) return;
  switch (value.kind()) {
    case Kind::Number:
      WriteNumber(out, value);
      break;
    case Kind::Text:
      WriteString(out, value);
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
    case Kind::Empty:
    case Kind::Error:
    case Kind::Other:
    case Kind::ErrorArray:  // errors have no AMF0 form; null keeps the slot
      WriteNull(out);
      break;
    default:
      WriteStrictArray(out, value);
      break;
  }
}

void Amf0Codec::WriteString(ByteWriter& out, const Variant& value) {
  // A text longer than kAmf0ShortStringLimit bytes takes the LongString form, which carries a
  // 32-bit length.
  if (value.text().size() > kAmf0ShortStringLimit) {
    WriteLongString(out, value);
    return;
  }
  WriteMarker(out, Amf0Marker::String);
  out.WriteUtf(value.text());
}

void Amf0Codec::WriteLongString(ByteWriter& out, const Variant& value) {
  const std::string& text = value.text();
  WriteMarker(out, Amf0Marker::LongString);
  out.WriteInt(static_cast<int32_t>(static_cast<uint32_t>(text.size())));
  out.WriteBytes(text);
}

void Amf0Codec::WriteNumber(ByteWriter& out, const Variant& value) {
  WriteMarker(out, Amf0Marker::Number);
  out.WriteDouble(value.number());
}

void Amf0Codec::WriteBoolean(ByteWriter& out, const Variant& value) {
  WriteMarker(out, Amf0Marker::Boolean);
  out.WriteByte(value.logical() ? 1 : 0);
}

void Amf0Codec::WriteDate(ByteWriter& out, const Variant& value) {
  WriteMarker(out, Amf0Marker::Date);
  out.WriteDate(value.number());
  out.WriteShort(0);
}

void Amf0Codec::WriteStrictArray(ByteWriter& out, const Variant& value) {
  // When the writer will not enter another level, a null takes the array's place and nothing of
  // the array is written.
  if (!out.Enter(nullptr)) {
    WriteNull(out);
    return;
  }
  const std::size_t count = value.ArraySize();
  WriteMarker(out, Amf0Marker::StrictArray);
  out.WriteInt(static_cast<int32_t>(static_cast<uint32_t>(count)));
  // A byte block goes out as one Number per byte, valued from 0 to 255 through the unsigned char
  // cast.
  if (value.IsByteBlock()) {
    for (const char byte : value.text()) {
      WriteMarker(out, Amf0Marker::Number);
      out.WriteDouble(static_cast<unsigned char>(byte));
    }
  } else {
    for (const Variant& element : value.elements()) WriteValue(out, element);
  }
  out.Leave();
}

void Amf0Codec::WriteObject(ByteWriter& out, const Variant& value) {
  Dictionary dictionary;
  dictionary.FromVariant(value);
  const DictStore& store = dictionary.store();
  if (SwitchesToAmf3(store)) {
    WriteMarker(out, Amf0Marker::AvmPlus);
    Amf3Codec amf3;
    amf3.WriteValue(out, value);
    return;
  }
  // When the writer will not enter this store, the object is written as a single null.
  if (!out.Enter(&store)) {
    WriteNull(out);
    return;
  }
  WriteMarker(out, Amf0Marker::Object);
  for (std::size_t i = 0; i < store.size(); ++i) {
    const std::string& key = store.KeyAt(i);
    if (key.size() > 0xFFFF) continue;  // no 16-bit count can carry it
    out.WriteUtf(key);
    WriteValue(out, store.ValueAt(i));
  }
  WriteObjectEnd(out);
  out.Leave();
}

void Amf0Codec::WriteObjectEnd(ByteWriter& out) {
  // An empty name followed by the ObjectEnd marker closes the object; ReadMembers stops when it
  // reads them.
  out.WriteUtf("");
  WriteMarker(out, Amf0Marker::ObjectEnd);
}

void Amf0Codec::WriteNull(ByteWriter& out) { WriteMarker(out, Amf0Marker::Null); }

}  // namespace yz
