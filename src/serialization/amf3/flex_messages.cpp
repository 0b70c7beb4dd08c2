// The externalizable Flex messaging classes: flag bytes announce which values
// follow. Readers keep the members below and read and drop every other
// announced value; writers send one flag byte per group and identifiers as
// plain values.
#include <cmath>

#include "serialization/amf3/amf3_codec.h"
#include "serialization/coercion.h"

namespace yz {
namespace {

// The abstract message's members, in the order of its first flag byte.
constexpr std::string_view kAbstractMembers[] = {"body",      "clientId",  "destination", "headers",
                                                 "messageId", "timestamp", "timeToLive"};
// Kept by the async reader, and sent by the async writer; the acknowledge writer counts it as a
// known key.
constexpr std::string_view kCorrelationId = "correlationId";

// Indexed by the operation number 0 to 13.
constexpr std::string_view kOperationNames[] = {
    "subscribe",
    "unsubscribe",
    "poll",
    "unused3",
    "client_sync",
    "client_ping",
    "unused6",
    "cluster_request",
    "login",
    "logout",
    "subscription_invalidate",
    "multi_subscribe",
    "disconnect",
    "trigger_connect",
};
constexpr double kTolerance = 0.0000001;

// Valid values run from -1e-7 to 13 + 1e-7. For example, 2.7 gives "poll", 13.00000005 gives
// "trigger_connect", and 13.5 gives the error text with the number appended.
std::string OperationName(double x) {
  // NaN fails every comparison, so it is tested on its own.
  if (std::isnan(x) || x < -kTolerance || x + 1 > 14 + kTolerance) {
    std::string text = "无效operation.";
    AppendNumber(text, x, 13);
    return text;
  }
  // Truncation toward zero puts -1e-7 <= x < 0 on the first name.
  return std::string(kOperationNames[static_cast<std::size_t>(std::fmax(std::trunc(x), 0.0))]);
}

using Reader = Variant (Amf3Codec::*)(ByteReader&);
using Writer = void (Amf3Codec::*)(ByteWriter&, const Variant&);

// One row of the dispatch table: a short class name with its reader and writer as member pointers.
struct ExternalClass {
  std::string_view shortName;
  Reader read;
  Writer write;
};

// The names match the last parts of kKnownExternalClasses. The Ext, Error, List and Managed rows
// forward to base readers and writers.
constexpr ExternalClass kExternalClasses[] = {
    {"AbstractMessage", &Amf3Codec::ReadAbstractMessage, &Amf3Codec::WriteAbstractMessage},
    {"AsyncMessage", &Amf3Codec::ReadAsyncMessage, &Amf3Codec::WriteAsyncMessage},
    {"AsyncMessageExt", &Amf3Codec::ReadAsyncMessageExt, &Amf3Codec::WriteAsyncMessageExt},
    {"AcknowledgeMessage", &Amf3Codec::ReadAcknowledgeMessage, &Amf3Codec::WriteAcknowledgeMessage},
    {"AcknowledgeMessageExt", &Amf3Codec::ReadAcknowledgeMessageExt, &Amf3Codec::WriteAcknowledgeMessageExt},
    {"CommandMessage", &Amf3Codec::ReadCommandMessage, &Amf3Codec::WriteCommandMessage},
    {"CommandMessageExt", &Amf3Codec::ReadCommandMessageExt, &Amf3Codec::WriteCommandMessageExt},
    {"ErrorMessage", &Amf3Codec::ReadErrorMessage, &Amf3Codec::WriteErrorMessage},
    {"ArrayCollection", &Amf3Codec::ReadArrayCollection, &Amf3Codec::WriteArrayCollection},
    {"ArrayList", &Amf3Codec::ReadArrayList, &Amf3Codec::WriteArrayList},
    {"ObjectProxy", &Amf3Codec::ReadObjectProxy, &Amf3Codec::WriteObjectProxy},
    {"ManagedObjectProxy", &Amf3Codec::ReadManagedObjectProxy, &Amf3Codec::WriteManagedObjectProxy},
    {"SerializationProxy", &Amf3Codec::ReadSerializationProxy, &Amf3Codec::WriteSerializationProxy},
};

// Linear search; an unknown name gives nullptr.
const ExternalClass* FindExternalClass(std::string_view shortName) {
  for (const ExternalClass& c : kExternalClasses) {
    if (c.shortName == shortName) return &c;
  }
  return nullptr;
}

// Each writer rebuilds a Dictionary from its data, so nested writer calls build it again.
Dictionary DictionaryOf(const Variant& data) {
  Dictionary d;
  d.FromVariant(data);
  return d;
}

}  // namespace

Variant Amf3Codec::ReadExternal(ByteReader& in, std::string_view shortName) {
  const ExternalClass* c = FindExternalClass(shortName);
  // Called on this codec, so the external reader shares the reference tables of the surrounding
  // read.
  return c ? (this->*(c->read))(in) : Variant();
}

void Amf3Codec::WriteExternal(ByteWriter& out, const Variant& data, std::string_view shortName) {
  if (const ExternalClass* c = FindExternalClass(shortName)) (this->*(c->write))(out, data);
}

// {"source"} costs kStoreCost + kMemberCost + 6.
bool Amf3Codec::PayStore(ByteReader& in, std::initializer_list<std::string_view> keys) {
  std::size_t cost = kStoreCost;
  for (const std::string_view key : keys) cost += kMemberCost + key.size();
  return in.Pay(cost);
}

bool Amf3Codec::PayMember(ByteReader& in, std::string_view key, std::size_t textSize) {
  return in.Pay(kMemberCost + key.size() + textSize);
}

// The bit range is inclusive. Bits 6 and 7 are never read as values here.
void Amf3Codec::SkipBits(ByteReader& in, uint8_t flags, uint8_t fromBit, uint8_t toBit) {
  for (uint8_t bit = fromBit; bit <= toBit; ++bit) {
    if (flags & (1u << bit)) Skip(in);
  }
}

// The store and all seven members are paid for first, and each member starts as null. First-byte
// bits 0 to 6 follow kAbstractMembers. In the second byte, bits 0 and 1 carry the UUID forms of
// clientId and messageId, and bits 2 to 5 are dropped. In any later byte, bits 0 to 5 are dropped.
Variant Amf3Codec::ReadAbstractMessage(ByteReader& in) {
  if (!PayStore(in, {})) return {};
  for (const std::string_view name : kAbstractMembers) {
    if (!PayMember(in, name)) return {};
  }
  Dictionary message;
  for (const std::string_view name : kAbstractMembers) message.SetNull(std::string(name));
  std::vector<uint8_t> flags;
  ReadFlagBytes(in, flags);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i == 0) {
      for (uint8_t bit = 0; bit < 7; ++bit) {
        if (flags[0] & (1u << bit)) message.SetVariant(std::string(kAbstractMembers[bit]), ReadValue(in));
      }
    } else if (i == 1) {
      // A UUID form overwrites a plain value already taken from the first byte.
      if (flags[1] & 0x01) SetUuid(in, message, "clientId");
      if (flags[1] & 0x02) SetUuid(in, message, "messageId");
      SkipBits(in, flags[1], 2, 5);
    } else {
      SkipBits(in, flags[i], 0, 5);
    }
  }
  return message.ToVariant();
}

Variant Amf3Codec::ReadAsyncMessage(ByteReader& in) {
  const Variant abstract = ReadAbstractMessage(in);
  // An empty abstract part, which is what a refused payment gives, makes the whole message empty.
  if (abstract.IsEmpty() || !PayMember(in, kCorrelationId)) return {};
  Dictionary message;
  message.FromVariant(abstract);
  message.SetNull(std::string(kCorrelationId));
  std::vector<uint8_t> flags;
  ReadFlagBytes(in, flags);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i == 0) {
      if (flags[0] & 0x01) message.SetVariant(std::string(kCorrelationId), ReadValue(in));
      // Bit 1 carries the UUID bytes form, which replaces a plain value from bit 0.
      if (flags[0] & 0x02) SetUuid(in, message, kCorrelationId);
      SkipBits(in, flags[0], 2, 5);
    } else {
      SkipBits(in, flags[i], 0, 5);
    }
  }
  return message.ToVariant();
}

// Reads its own flag bytes and drops every announced value, even when the async part came back
// empty.
Variant Amf3Codec::ReadAcknowledgeMessage(ByteReader& in) {
  Variant message = ReadAsyncMessage(in);
  std::vector<uint8_t> flags;
  ReadFlagBytes(in, flags);
  for (const uint8_t f : flags) SkipBits(in, f, 0, 5);
  return message;
}

Variant Amf3Codec::ReadCommandMessage(ByteReader& in) {
  const Variant async = ReadAsyncMessage(in);
  // operationName is paid for 7 bytes, the length of "unknown".
  if (async.IsEmpty() || !PayMember(in, "operation") || !PayMember(in, "operationName", 7)) return {};
  Dictionary message;
  message.FromVariant(async);
  // These defaults remain unless bit 0 brings an operation.
  message.SetNumber("operation", 1000);
  message.SetText("operationName", "unknown");
  std::vector<uint8_t> flags;
  ReadFlagBytes(in, flags);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i == 0) {
      if (flags[0] & 0x01) {
        Variant operation = ReadValue(in);
        std::string name = OperationName(ToNumber(operation));
        // On refusal, neither member changes and the remaining flag bytes go unread.
        if (!in.Pay(name.size())) break;
        message.SetVariant("operation", std::move(operation));
        message.SetText("operationName", std::move(name));
      }
      SkipBits(in, flags[0], 1, 5);
    } else {
      SkipBits(in, flags[i], 0, 5);
    }
  }
  return message.ToVariant();
}

Variant Amf3Codec::ReadArrayCollection(ByteReader& in) {
  if (!PayStore(in, {"source"})) return {};
  Dictionary collection;
  collection.SetVariant("source", ReadValue(in));
  return collection.ToVariant();
}

// Gives the inner value itself, without a wrapping store.
Variant Amf3Codec::ReadObjectProxy(ByteReader& in) { return ReadValue(in); }

Variant Amf3Codec::ReadSerializationProxy(ByteReader& in) {
  if (!PayStore(in, {"defaultInstance"})) return {};
  Dictionary proxy;
  proxy.SetVariant("defaultInstance", ReadValue(in));
  return proxy.ToVariant();
}

void Amf3Codec::SetUuid(ByteReader& in, Dictionary& message, std::string_view key) {
  std::string text = UuidBytesToText(ReadValue(in));
  // The text is kept only when its size is paid.
  if (in.Pay(text.size())) message.SetText(std::string(key), std::move(text));
}

std::string Amf3Codec::NumberArrayToBytes(const Variant& value) {
  if (value.IsByteBlock()) return value.text();
  std::string bytes;
  for (const Variant& element : value.elements()) {
    const double x = ToNumber(element);
    // Low 8 bits of the truncated number, without an out-of-range cast.
    const double low = std::isfinite(x) ? std::fmod(std::trunc(x), 256.0) : 0.0;
    bytes.push_back(static_cast<char>(static_cast<uint8_t>(static_cast<int>(low < 0 ? low + 256.0 : low))));
  }
  return bytes;
}

std::string Amf3Codec::UuidBytesToText(const Variant& value) {
  const std::string bytes = NumberArrayToBytes(value);
  if (bytes.size() != 16) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, giving 8-4-4-4-12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    const auto byte = static_cast<uint8_t>(bytes[i]);
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

bool Amf3Codec::HasValue(Dictionary& dictionary, std::string_view key) {
  switch (dictionary.TypeOf(key)) {
    case Variant::Kind::Empty:
    case Variant::Kind::Error:
    case Variant::Kind::Other:
    case Variant::Kind::ErrorArray:
      return false;
    default:
      return true;
  }
}

// One flag byte, with a bit for each member present, and never bit 7. The values follow in bit
// order, so clientId and messageId go out as plain values.
void Amf3Codec::WriteAbstractMessage(ByteWriter& out, const Variant& data) {
  Dictionary message = DictionaryOf(data);
  uint8_t flags = 0;
  for (uint8_t bit = 0; bit < 7; ++bit) {
    if (HasValue(message, kAbstractMembers[bit])) flags |= static_cast<uint8_t>(1u << bit);
  }
  out.WriteByte(flags);
  for (uint8_t bit = 0; bit < 7; ++bit) {
    if (flags & (1u << bit)) WriteValue(out, message.GetVariant(kAbstractMembers[bit]));
  }
}

void Amf3Codec::WriteAsyncMessage(ByteWriter& out, const Variant& data) {
  WriteAbstractMessage(out, data);
  // Bit 0: correlationId as a plain value, written even when missing (an empty Variant writes as
  // null).
  out.WriteByte(0x01);
  WriteValue(out, DictionaryOf(data).GetVariant(kCorrelationId));
}

// Extras are all keys other than the seven abstract members and correlationId, written in store
// order. Seven extras give flag bytes 0x9F 0x03. The reader drops these values.
void Amf3Codec::WriteAcknowledgeMessage(ByteWriter& out, const Variant& data) {
  WriteAsyncMessage(out, data);
  Dictionary message = DictionaryOf(data);
  const DictStore& store = message.store();
  std::vector<std::size_t> extras;
  for (std::size_t i = 0; i < store.size(); ++i) {
    const std::string& key = store.KeyAt(i);
    bool known = key == kCorrelationId;
    for (const std::string_view name : kAbstractMembers) known = known || key == name;
    if (!known) extras.push_back(i);
  }
  if (extras.empty()) {
    out.WriteByte(0x00);
    return;
  }
  // Five values per flag byte; bit 7 says another byte follows.
  const std::size_t full = extras.size() / 5;
  const std::size_t rest = extras.size() % 5;
  const std::size_t flagBytes = full + (rest ? 1 : 0);
  for (std::size_t i = 0; i < flagBytes; ++i) {
    uint8_t flag = i < full ? 0x1F : static_cast<uint8_t>((1u << rest) - 1);
    if (i + 1 < flagBytes) flag |= 0x80;
    out.WriteByte(flag);
  }
  for (const std::size_t i : extras) WriteValue(out, store.ValueAt(i));
}

void Amf3Codec::WriteCommandMessage(ByteWriter& out, const Variant& data) {
  WriteAsyncMessage(out, data);
  // Only the operation is sent; the reader derives operationName from it.
  out.WriteByte(0x01);
  WriteValue(out, DictionaryOf(data).GetVariant("operation"));
}

void Amf3Codec::WriteArrayCollection(ByteWriter& out, const Variant& data) {
  WriteValue(out, DictionaryOf(data).GetVariant("source"));
}

void Amf3Codec::WriteObjectProxy(ByteWriter& out, const Variant& data) { WriteValue(out, data); }

void Amf3Codec::WriteSerializationProxy(ByteWriter& out, const Variant& data) {
  WriteValue(out, DictionaryOf(data).GetVariant("defaultInstance"));
}

}  // namespace yz
