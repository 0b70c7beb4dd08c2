#include "session/codec/packet_codec.h"

#include <json-c/json.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "session/codec/byte_stream.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/protocol/zlib_inflate.h"

namespace yz {
namespace {

enum class Wire : uint8_t { Boolean, Byte, Double, Float, Int, Long, Short, String, Skip, List };

// A type list compiled once per call, so that the names are compared with
// the wire-type table once and not once per record.
struct TypeNode {
  Wire wire = Wire::Skip;
  int child = -1;  // index into TypeProgram::lists for Wire::List
};
struct TypeList {
  std::vector<TypeNode> nodes;
  std::size_t minBytes = 0;  // the fewest bytes one record of this list takes
};
struct TypeProgram {
  std::vector<TypeList> lists;  // lists[0] is the type list itself
};

Wire WireOfName(std::string_view name) {
  const std::array<std::string, 9>& names = G().protocol.wireTypeNames;
  // The codec tests a name against the table in the table's order.
  static constexpr Wire kOrder[9] = {Wire::Boolean, Wire::Byte, Wire::Double, Wire::Float, Wire::Int,
                                     Wire::Long,    Wire::Short, Wire::String, Wire::Skip};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty() && names[i] == name) return kOrder[i];
  }
  return Wire::Skip;
}

std::size_t WidthOf(Wire wire) {
  switch (wire) {
    case Wire::Boolean:
    case Wire::Byte: return 1;
    case Wire::Short:
    case Wire::String:
    case Wire::List: return 2;
    case Wire::Float:
    case Wire::Int: return 4;
    case Wire::Double:
    case Wire::Long: return 8;
    case Wire::Skip: return 0;
  }
  return 0;
}

int Compile(const Json& types, TypeProgram& program, int depth) {
  const int index = static_cast<int>(program.lists.size());
  program.lists.emplace_back();
  const std::size_t count = types.IsArray() ? types.Size() : 0;
  std::vector<TypeNode> nodes;
  nodes.reserve(count);
  std::size_t minBytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Json entry = types.At(i);
    TypeNode node;
    if (entry.IsString()) {
      node.wire = WireOfName(entry.AsString());
    } else if (entry.IsArray() && depth < kMaxTypeDepth) {
      node.wire = Wire::List;
      node.child = Compile(entry, program, depth + 1);
    }
    minBytes += WidthOf(node.wire);
    nodes.push_back(node);
  }
  program.lists[static_cast<std::size_t>(index)].nodes = std::move(nodes);
  program.lists[static_cast<std::size_t>(index)].minBytes = minBytes;
  return index;
}

TypeProgram CompileTypes(const Json& types) {
  TypeProgram program;
  Compile(types, program, 0);
  return program;
}

// ---- Encoding ---------------------------------------------------------------

// A request argument as a whole number: integers as they are, reals cut
// toward zero, true as 1; null, texts and anything else as 0.
int64_t ArgInteger(const Json& value) {
  if (value.IsInt() || value.IsDouble() || value.IsBool()) return value.AsInt64();
  return 0;
}

double ArgReal(const Json& value) {
  if (value.IsInt() || value.IsDouble() || value.IsBool()) return value.AsDouble();
  return 0.0;
}

// False when a count is over 65,535: the whole request is then refused.
bool EncodeList(const Json& values, const TypeProgram& program, int listIndex, ByteStream& out) {
  const TypeList& list = program.lists[static_cast<std::size_t>(listIndex)];
  const std::size_t count = values.IsArray() ? values.Size() : 0;
  if (count != list.nodes.size()) return true;  // no bytes, no error
  for (std::size_t i = 0; i < count; ++i) {
    const TypeNode& node = list.nodes[i];
    const Json value = values.At(i);
    switch (node.wire) {
      case Wire::Boolean:
        out.WriteBoolean(value.IsBool() ? value.AsBool() : ArgInteger(value) != 0);
        break;
      case Wire::Byte:
        out.WriteByte(Low32(ArgInteger(value)));
        break;
      case Wire::Double:
        out.WriteDouble(ArgReal(value));
        break;
      case Wire::Float:
        out.WriteFloat(static_cast<float>(ArgReal(value)));
        break;
      case Wire::Int:
        out.WriteInt(Low32(ArgInteger(value)));
        break;
      case Wire::Long: {
        const int64_t number = ArgInteger(value);
        constexpr int64_t kTwo32 = int64_t{1} << 32;
        out.WriteInt(Low32(number / kTwo32));
        out.WriteInt(Low32(number % kTwo32));
        break;
      }
      case Wire::Short:
        out.WriteShort(Low32(ArgInteger(value)));
        break;
      case Wire::String: {
        const std::string text = value.IsString() ? value.AsString() : std::string();
        if (text.size() > kMaxWireCount) return false;
        out.WriteUTF(text);
        break;
      }
      case Wire::Skip:
        break;
      case Wire::List: {
        const std::size_t records = value.IsArray() ? value.Size() : 0;
        if (records > kMaxWireCount) return false;
        out.WriteShort(static_cast<int32_t>(records));
        for (std::size_t r = 0; r < records; ++r) {
          if (!EncodeList(value.At(r), program, node.child, out)) return false;
        }
        break;
      }
    }
  }
  return true;
}

// ---- Decoding ---------------------------------------------------------------

class Decoder {
 public:
  Decoder(ByteStream& stream, const TypeProgram& program)
      : stream_(stream),
        program_(program),
        // Every value costs at least one byte of input, except records of
        // lists that take none and values past the end; both are paid from
        // this allowance.
        budget_(4096 + 16 * static_cast<int64_t>(stream.GetLength())) {}
  ~Decoder() {
    for (json_object* shared : smallInts_) {
      if (shared) json_object_put(shared);
    }
    for (json_object* shared : booleans_) {
      if (shared) json_object_put(shared);
    }
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // A new array with one reference, owned by the caller.
  json_object* DecodeList(int listIndex) {
    const TypeList& list = program_.lists[static_cast<std::size_t>(listIndex)];
    json_object* result = json_object_new_array_ext(static_cast<int>(list.nodes.size()));
    json_object* accumulator = nullptr;  // one reference held here while set
    for (const TypeNode& node : list.nodes) {
      json_object* value = nullptr;
      switch (node.wire) {
        case Wire::Boolean:
          value = Boolean(stream_.ReadByte() != 0);
          break;
        case Wire::Byte:
          value = Integer(stream_.ReadByte());
          break;
        case Wire::Double:
          value = json_object_new_double(stream_.ReadDouble());
          break;
        case Wire::Float:
          value = json_object_new_double(static_cast<double>(stream_.ReadFloat()));
          break;
        case Wire::Int:
          value = Integer(stream_.ReadInt());
          break;
        case Wire::Long: {
          const int32_t high = stream_.ReadInt();
          const uint32_t low = static_cast<uint32_t>(stream_.ReadInt());
          value = json_object_new_double(static_cast<double>(high) * 4294967296.0 + static_cast<double>(low));
          break;
        }
        case Wire::Short:
          value = Integer(stream_.ReadShort());
          break;
        case Wire::String: {
          const std::string text = stream_.ReadUTF();
          value = json_object_new_string_len(text.data(), static_cast<int>(text.size()));
          break;
        }
        case Wire::Skip:
          continue;
        case Wire::List: {
          const int32_t count = stream_.ReadUnsignedShort();
          if (count == 0) {
            if (accumulator) json_object_put(accumulator);
            accumulator = json_object_new_array();
          } else {
            const TypeList& records = program_.lists[static_cast<std::size_t>(node.child)];
            for (int32_t r = 0; r < count; ++r) {
              // A record that would start after the last byte is not made,
              // and the allowance bounds records that take no bytes.
              if (records.minBytes > 0 && stream_.BytesAvailable() <= 0) break;
              if (--budget_ < 0) break;
              json_object* record = DecodeList(node.child);
              if (!accumulator) accumulator = json_object_new_array();
              json_object_array_add(accumulator, record);
            }
            if (!accumulator) accumulator = json_object_new_array();
          }
          value = json_object_get(accumulator);
          break;
        }
      }
      --budget_;
      json_object_array_add(result, value);
    }
    if (accumulator) json_object_put(accumulator);
    return result;
  }

 private:
  // Small numbers and the two logicals are made once per body and shared by
  // every position that holds them: decoded values are never changed in
  // place (JSON values share their nodes throughout the program), and a bag
  // or list reply is mostly counts, grids and flags, so this saves most of
  // the allocations.
  static constexpr int32_t kSmallLow = -256;
  static constexpr int32_t kSmallHigh = 1024;  // exclusive
  json_object* Integer(int32_t number) {
    if (number < kSmallLow || number >= kSmallHigh) return json_object_new_int64(number);
    json_object*& shared = smallInts_[static_cast<std::size_t>(number - kSmallLow)];
    if (!shared) shared = json_object_new_int64(number);
    return json_object_get(shared);
  }
  json_object* Boolean(bool flag) {
    json_object*& shared = booleans_[flag ? 1 : 0];
    if (!shared) shared = json_object_new_boolean(flag ? 1 : 0);
    return json_object_get(shared);
  }

  ByteStream& stream_;
  const TypeProgram& program_;
  int64_t budget_;
  std::array<json_object*, kSmallHigh - kSmallLow> smallInts_{};
  std::array<json_object*, 2> booleans_{};
};

// The module id of a "Mod" key: the key taken as a number, cut to one byte.
int ModuleIdOfKey(const char* key) {
  int64_t value = 0;
  const char* p = key;
  while (*p >= '0' && *p <= '9' && value < (int64_t{1} << 40)) value = value * 10 + (*p++ - '0');
  if (*p != '\0' || p == key) value = TruncateToInt64(std::strtod(key, nullptr));
  return static_cast<int>(static_cast<uint64_t>(value) & 0xFFu);
}

std::set<std::string>& LoggedUnknownActions() {
  static std::set<std::string> logged;
  return logged;
}

}  // namespace

void ResetUnknownActionLog() { LoggedUnknownActions().clear(); }

std::optional<std::string> EncodeTypedValues(const Json& values, const Json& types) {
  const TypeProgram program = CompileTypes(types);
  ByteStream out;
  if (!EncodeList(values, program, 0, out)) return std::nullopt;
  return out.GetData();
}

std::string BuildRequestPacket(std::string_view moduleName, std::string_view actionName,
                               std::string_view argumentText) {
  const Json entry = G().protocol.moduleTable.Get(moduleName).Get("Object").Get(actionName);
  const std::string name = std::string(moduleName) + "." + std::string(actionName);
  if (!entry.IsObject()) {
    // A packet for an action the server does not know would only confuse it:
    // send nothing and say so once.
    if (LoggedUnknownActions().insert(name).second) {
      AppendLog(CurrentSession(), "[协议]协议中没有" + name + "，请求未发送");
    }
    return {};
  }
  const uint8_t moduleId = entry.Get("module").AsByte();
  const uint8_t actionId = entry.Get("action").AsByte();

  std::string text(argumentText);
  for (char& c : text) {
    if (c == '\'') c = '"';
  }
  Json values = Json::Parse(text);
  if (!values.IsArray()) values = Json::Array();

  const std::optional<std::string> body = EncodeTypedValues(values, entry.Get("request"));
  if (!body) {
    AppendLog(CurrentSession(), "[协议]" + name + "的文本或列表超过65535，请求未发送");
    return {};
  }
  ByteStream packet;
  packet.WriteInt(static_cast<int32_t>(2 + body->size()));
  packet.WriteByte(moduleId);
  packet.WriteByte(actionId);
  packet.WriteBytes(*body);
  return packet.GetData();
}

Json DecodeTypedValues(ByteStream& stream, const Json& types) {
  const TypeProgram program = CompileTypes(types);
  Decoder decoder(stream, program);
  return Json::Adopt(decoder.DecodeList(0));
}

DecodedPacket DecodePacket(std::string_view bytes) {
  ByteStream stream(bytes);
  DecodedPacket packet;
  int m = stream.ReadByte();
  int a = stream.ReadByte();
  if (m == 0x78 && a == 0x9C) {
    const std::string inflated = ZlibUncompress(bytes, kPacketInflateCap);
    // A stream that does not inflate is dropped rather than read as the
    // action 0 of module 0.
    if (inflated.empty()) return packet;
    stream.SetData(inflated);
    m = stream.ReadByte();
    a = stream.ReadByte();
  }

  const ProtocolTables& tables = G().protocol;
  json_object* modules = tables.moduleIdTable.Raw();
  if (!modules || !json_object_is_type(modules, json_type_object)) return packet;
  json_object_object_foreach(modules, key, name) {
    if (ModuleIdOfKey(key) == m) {
      packet.moduleName = Json::Share(name).AsString();
      break;
    }
  }
  if (packet.moduleName.empty()) return packet;

  json_object* actions = tables.moduleTable.Get(packet.moduleName).Get("Object").Raw();
  if (!actions || !json_object_is_type(actions, json_type_object)) return packet;
  json_object_object_foreach(actions, actionName, action) {
    const double id = Json::Share(action).Get("action").AsDouble();
    if (std::fabs(id - static_cast<double>(a)) <= 1e-7) {
      packet.actionName = actionName;
      packet.body = DecodeTypedValues(stream, Json::Share(action).Get("response"));
      break;
    }
  }
  return packet;
}

}  // namespace yz
