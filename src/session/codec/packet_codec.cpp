#include "session/codec/packet_codec.h"

#include <json-c/json.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "session/codec/byte_stream.h"
#include "session/codec/stream_reader.h"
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
  static constexpr Wire kOrder[9] = {Wire::Boolean, Wire::Byte,  Wire::Double, Wire::Float, Wire::Int,
                                     Wire::Long,    Wire::Short, Wire::String, Wire::Skip};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty() && names[i] == name) return kOrder[i];
  }
  return Wire::Skip;
}

std::size_t WidthOf(Wire wire) {
  switch (wire) {
    case Wire::Boolean:
    case Wire::Byte:
      return 1;
    case Wire::Short:
    case Wire::String:
    case Wire::List:
      return 2;
    case Wire::Float:
    case Wire::Int:
      return 4;
    case Wire::Double:
    case Wire::Long:
      return 8;
    case Wire::Skip:
      return 0;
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
// toward zero, true as 1; null as 0.
int64_t ArgInteger(const Json& value) {
  if (value.IsInt() || value.IsDouble() || value.IsBool()) return value.AsInt64();
  return 0;
}

double ArgReal(const Json& value) {
  if (value.IsInt() || value.IsDouble() || value.IsBool()) return value.AsDouble();
  return 0.0;
}

// Whether a value is of the kind its wire type carries. Null stands for 0
// or the empty text wherever a number, a flag or a text goes; a logical is
// no number, and a number is no text.
bool FitsWire(const Json& value, Wire wire) {
  if (value.IsEmpty()) return wire != Wire::List;
  switch (wire) {
    case Wire::Boolean:
      return value.IsBool() || value.IsNumber();
    case Wire::Byte:
    case Wire::Double:
    case Wire::Float:
    case Wire::Int:
    case Wire::Long:
    case Wire::Short:
      return value.IsNumber();
    case Wire::String:
      return value.IsString();
    case Wire::List:
      return value.IsArray();
    case Wire::Skip:
      return true;
  }
  return false;
}

EncodeRefusal EncodeList(const Json& values, const TypeProgram& program, int listIndex, ByteStream& out) {
  const TypeList& list = program.lists[static_cast<std::size_t>(listIndex)];
  if (!values.IsArray() || values.Size() != list.nodes.size()) return EncodeRefusal::DoesNotFit;
  for (std::size_t i = 0; i < list.nodes.size(); ++i) {
    const TypeNode& node = list.nodes[i];
    const Json value = values.At(i);
    if (!FitsWire(value, node.wire)) return EncodeRefusal::DoesNotFit;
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
        if (text.size() > kMaxWireCount) return EncodeRefusal::CountTooLarge;
        out.WriteUTF(text);
        break;
      }
      case Wire::Skip:
        break;
      case Wire::List: {
        const std::size_t records = value.Size();
        if (records > kMaxWireCount) return EncodeRefusal::CountTooLarge;
        out.WriteShort(static_cast<int32_t>(records));
        for (std::size_t r = 0; r < records; ++r) {
          const EncodeRefusal refusal = EncodeList(value.At(r), program, node.child, out);
          if (refusal != EncodeRefusal::None) return refusal;
        }
        break;
      }
    }
  }
  return EncodeRefusal::None;
}

// ---- Decoding ---------------------------------------------------------------

// What decoded values really cost in memory, as json-c lays them out on a
// 64-bit system and the allocator rounds them: every number outside the
// shared small ones and every text is a node of its own; every record is an
// array node, its list header and its slot storage, plus its slot in the
// list it is added to (with room for that list's growth).
std::size_t AllocationCost(std::size_t bytes) { return std::max<std::size_t>(32, (bytes + 8 + 15) & ~std::size_t{15}); }
constexpr int64_t kNumberCost = 64;
int64_t TextCost(std::size_t length) { return static_cast<int64_t>(AllocationCost(48 + length + 1)); }
int64_t RecordCost(std::size_t slots) {
  return static_cast<int64_t>(AllocationCost(48) + AllocationCost(32) + AllocationCost(8 * slots)) + 16;
}

// Small numbers and the two logicals are made once per body and shared by
// every position that holds them: decoded values are never changed in place
// (JSON values share their nodes throughout the program), and a bag or list
// reply is mostly counts, grids and flags, so this saves most of the
// allocations. The table outlives the body: a body pays only for the slots
// it fills, and gives back just those when it is done.
class SharedNumbers {
 public:
  static constexpr int32_t kSmallLow = -256;
  static constexpr int32_t kSmallHigh = 1024;  // exclusive
  static bool IsSmall(int32_t number) { return number >= kSmallLow && number < kSmallHigh; }

  SharedNumbers() = default;
  SharedNumbers(const SharedNumbers&) = delete;
  SharedNumbers& operator=(const SharedNumbers&) = delete;
  ~SharedNumbers() { Release(); }

  // A new reference to the shared node of a small number.
  json_object* Integer(int32_t number) {
    json_object* shared = slots_[static_cast<std::size_t>(number - kSmallLow)];
    return json_object_get(shared ? shared : Make(number));
  }
  json_object* Boolean(bool flag) {
    json_object*& shared = booleans_[flag ? 1 : 0];
    if (!shared) {
      shared = json_object_new_boolean(flag ? 1 : 0);
      dirty_ = true;
    }
    return json_object_get(shared);
  }
  // Lets go of the nodes made since the last release; the values that took
  // them keep theirs.
  void Release() {
    if (!dirty_) return;
    dirty_ = false;
    for (const uint16_t slot : made_) {
      json_object_put(slots_[slot]);
      slots_[slot] = nullptr;
    }
    made_.clear();
    for (json_object*& shared : booleans_) {
      if (shared) json_object_put(shared);
      shared = nullptr;
    }
  }

 private:
  [[gnu::noinline]] json_object* Make(int32_t number) {
    const std::size_t slot = static_cast<std::size_t>(number - kSmallLow);
    slots_[slot] = json_object_new_int64(number);
    made_.push_back(static_cast<uint16_t>(slot));
    dirty_ = true;
    return slots_[slot];
  }

  std::array<json_object*, kSmallHigh - kSmallLow> slots_{};
  std::vector<uint16_t> made_;
  std::array<json_object*, 2> booleans_{};
  bool dirty_ = false;  // something was made since the last release
};

// One table serves every body. Decoding never nests, but should it, the
// inner body would make a table of its own.
struct SharedTable {
  SharedNumbers numbers;
  bool inUse = false;
};
SharedTable g_sharedTable;

class Decoder {
 public:
  Decoder(StreamReader& reader, const TypeProgram& program)
      : reader_(reader),
        lists_(program.lists.data()),
        budget_(std::max<int64_t>(kMinDecodeAllowance,
                                  kDecodeAllowancePerByte * static_cast<int64_t>(reader.GetLength()))) {
    if (!g_sharedTable.inUse) {
      g_sharedTable.inUse = true;
      shared_ = &g_sharedTable.numbers;
    } else {
      own_ = std::make_unique<SharedNumbers>();
      shared_ = own_.get();
    }
  }
  ~Decoder() {
    shared_->Release();
    if (!own_) g_sharedTable.inUse = false;
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // A new array with one reference, owned by the caller.
  json_object* DecodeList(int listIndex) {
    const TypeList& list = lists_[listIndex];
    // One slot more than the values: json-c grows an array whose every slot
    // is taken on the next add, and would reallocate it for the last value.
    json_object* result = json_object_new_array_ext(static_cast<int>(list.nodes.size()) + 1);
    json_object* accumulator = nullptr;  // one reference held here while set
    for (const TypeNode& node : list.nodes) {
      json_object* value = nullptr;
      switch (node.wire) {
        case Wire::Boolean:
          value = Boolean(reader_.ReadByte() != 0);
          break;
        case Wire::Byte:
          value = Integer(reader_.ReadByte());
          break;
        case Wire::Double:
          value = Real(reader_.ReadDouble());
          break;
        case Wire::Float:
          value = Real(static_cast<double>(reader_.ReadFloat()));
          break;
        case Wire::Int:
          value = Integer(reader_.ReadInt());
          break;
        case Wire::Long: {
          const int32_t high = reader_.ReadInt();
          const uint32_t low = static_cast<uint32_t>(reader_.ReadInt());
          value = Real(static_cast<double>(high) * 4294967296.0 + static_cast<double>(low));
          break;
        }
        case Wire::Short:
          value = Integer(reader_.ReadShort());
          break;
        case Wire::String: {
          const std::string text = ByteStream::Utf8ToText(reader_.ReadBytes(reader_.ReadUnsignedShort()));
          budget_ -= TextCost(text.size());
          value = json_object_new_string_len(text.data(), static_cast<int>(text.size()));
          break;
        }
        case Wire::Skip:
          continue;
        case Wire::List: {
          const int32_t count = reader_.ReadUnsignedShort();
          if (count == 0) {
            Release(accumulator);
            accumulator = json_object_new_array();
          } else {
            const TypeList& records = lists_[node.child];
            const int64_t recordCost = RecordCost(records.nodes.size());
            for (int32_t r = 0; r < count; ++r) {
              // A record that would start after the last byte is not made,
              // and none is made once the allowance is spent.
              if (records.minBytes > 0 && reader_.BytesAvailable() <= 0) break;
              if (budget_ < recordCost) break;
              budget_ -= recordCost;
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
      json_object_array_add(result, value);
    }
    Release(accumulator);
    return result;
  }

 private:
  // Lets go of the decoder's reference to a list accumulator. The list grew
  // by doubling; it keeps only the slots it fills.
  static void Release(json_object* accumulator) {
    if (!accumulator) return;
    json_object_array_shrink(accumulator, 0);
    json_object_put(accumulator);
  }

  json_object* Integer(int32_t number) {
    if (SharedNumbers::IsSmall(number)) return shared_->Integer(number);
    budget_ -= kNumberCost;
    return json_object_new_int64(number);
  }
  json_object* Real(double number) {
    budget_ -= kNumberCost;
    return json_object_new_double(number);
  }
  json_object* Boolean(bool flag) { return shared_->Boolean(flag); }

  StreamReader& reader_;
  const TypeList* lists_;  // the program's
  int64_t budget_;
  SharedNumbers* shared_ = nullptr;
  std::unique_ptr<SharedNumbers> own_;  // only while the shared table is taken
};

// The module id of a "Mod" key: the key taken as a number, cut to one byte.
int ModuleIdOfKey(const char* key) {
  int64_t value = 0;
  const char* p = key;
  while (*p >= '0' && *p <= '9' && value < (int64_t{1} << 40)) value = value * 10 + (*p++ - '0');
  if (*p != '\0' || p == key) value = TruncateToInt64(std::strtod(key, nullptr));
  return static_cast<int>(static_cast<uint64_t>(value) & 0xFFu);
}

// ---- The description's index ------------------------------------------------

constexpr int kIdCount = 256;

// The action an id names: within 1e-7 of the id; a missing id reads 0.
bool ActionIdMatches(double id, int actionId) { return std::fabs(id - static_cast<double>(actionId)) <= 1e-7; }

struct IndexedAction {
  std::string name;
  Json response;
  TypeProgram program;  // the response list, compiled once
};

struct IndexedModule {
  std::string name;
  std::array<const IndexedAction*, kIdCount> actionById{};  // null: no action of that id
};

// Module id -> module and action id -> action of the installed description,
// so that a packet is named by two array loads. Each slot holds what a walk
// through the description in its own order finds first: the first "Mod" key
// whose number cuts to the id, and in its module the first action whose id
// lies within 1e-7 of the action id. The slots point straight at their
// entries, which the deques keep in place.
struct ProtocolIndex {
  // The tables indexed; held, so that another table installed in their place
  // is told apart by its node.
  Json moduleIdTable, moduleTable;
  // Null: no "Mod" key gives the id, or the first one names "" (no module).
  std::array<const IndexedModule*, kIdCount> moduleById{};
  std::deque<IndexedModule> modules;
  std::deque<IndexedAction> actions;
};

std::unique_ptr<ProtocolIndex> g_index;
// The name of what the index does not know.
const std::string kNoName;
// Indexes replaced while decoded packets named by them still lived; they go
// when the last decoded packet does.
std::vector<std::unique_ptr<ProtocolIndex>> g_retiredIndexes;

// Drops the current index, or keeps it aside while packets refer to it.
void RetireIndex() {
  if (!g_index) return;
  if (PacketNamesHold::AnyAlive()) {
    g_retiredIndexes.push_back(std::move(g_index));
    PacketNamesHold::MarkRetired();
  }
  g_index.reset();
}

const IndexedModule& IndexModule(const std::string& name, ProtocolIndex& index) {
  IndexedModule& module = index.modules.emplace_back();
  module.name = name;
  json_object* entries = G().protocol.moduleTable.Get(name).Get("Object").Raw();
  if (!entries || !json_object_is_type(entries, json_type_object)) return module;
  json_object_object_foreach(entries, actionName, action) {
    const Json entry = Json::Share(action);
    const double id = entry.Get("action").AsDouble();
    const double nearest = std::nearbyint(id);
    if (!(nearest >= 0 && nearest < kIdCount) || !ActionIdMatches(id, static_cast<int>(nearest))) continue;
    const IndexedAction*& slot = module.actionById[static_cast<std::size_t>(nearest)];
    if (slot) continue;
    IndexedAction& indexed = index.actions.emplace_back();
    indexed.name = actionName;
    indexed.response = entry.Get("response");
    indexed.program = CompileTypes(indexed.response);
    slot = &indexed;
  }
  return module;
}

void BuildIndex(ProtocolIndex& index) {
  const ProtocolTables& tables = G().protocol;
  index.moduleIdTable = tables.moduleIdTable;
  index.moduleTable = tables.moduleTable;
  json_object* ids = tables.moduleIdTable.Raw();
  if (ids && json_object_is_type(ids, json_type_object)) {
    std::array<bool, kIdCount> claimed{};
    std::map<std::string, const IndexedModule*, std::less<>> byName;  // a module named by two ids is indexed once
    json_object_object_foreach(ids, key, value) {
      const std::size_t id = static_cast<std::size_t>(ModuleIdOfKey(key));
      if (claimed[id]) continue;
      claimed[id] = true;
      const std::string name = Json::Share(value).AsString();
      if (name.empty()) continue;  // no module, but the id stays taken
      const auto [known, added] = byName.try_emplace(name, nullptr);
      if (added) known->second = &IndexModule(name, index);
      index.moduleById[id] = known->second;
    }
  }
}

const ProtocolIndex& CurrentIndex() {
  const ProtocolTables& tables = G().protocol;
  if (!g_index || g_index->moduleIdTable.Raw() != tables.moduleIdTable.Raw() ||
      g_index->moduleTable.Raw() != tables.moduleTable.Raw()) {
    RetireIndex();
    g_index = std::make_unique<ProtocolIndex>();
    BuildIndex(*g_index);
    ++detail::g_protocolIndexGeneration;
  }
  return *g_index;
}

// The module and the action that two ids name; either may be null.
struct IndexEntry {
  const IndexedModule* module = nullptr;
  const IndexedAction* action = nullptr;
};

IndexEntry FindInIndex(int moduleId, int actionId) {
  IndexEntry found;
  if (moduleId < 0 || moduleId >= kIdCount || actionId < 0 || actionId >= kIdCount) return found;
  found.module = CurrentIndex().moduleById[static_cast<std::size_t>(moduleId)];
  if (found.module) found.action = found.module->actionById[static_cast<std::size_t>(actionId)];
  return found;
}

// The actions whose refusal was logged, each once: "unknown:" or "misfit:"
// followed by module and action.
std::set<std::string>& LoggedRefusals() {
  static std::set<std::string> logged;
  return logged;
}

void LogRefusalOnce(const std::string& key, const std::string& text) {
  if (LoggedRefusals().insert(key).second) AppendLog(CurrentSession(), text);
}

}  // namespace

void ResetRequestRefusalLog() { LoggedRefusals().clear(); }

void ResetProtocolIndex() { RetireIndex(); }

void PacketNamesHold::ReleaseRetired() {
  retired_ = false;
  g_retiredIndexes.clear();
}

PacketNames NamesOfIds(int moduleId, int actionId) {
  PacketNames names;
  const IndexEntry found = FindInIndex(moduleId, actionId);
  if (found.module) names.moduleName = found.module->name;
  if (found.action) {
    names.actionName = found.action->name;
    names.response = found.action->response;
  }
  return names;
}

PacketNames NamesOfIdsBySearch(int moduleId, int actionId) {
  PacketNames names;
  const ProtocolTables& tables = G().protocol;
  json_object* modules = tables.moduleIdTable.Raw();
  if (!modules || !json_object_is_type(modules, json_type_object)) return names;
  json_object_object_foreach(modules, key, name) {
    if (ModuleIdOfKey(key) == moduleId) {
      names.moduleName = Json::Share(name).AsString();
      break;
    }
  }
  if (names.moduleName.empty()) return names;
  json_object* actions = tables.moduleTable.Get(names.moduleName).Get("Object").Raw();
  if (!actions || !json_object_is_type(actions, json_type_object)) return names;
  json_object_object_foreach(actions, actionName, action) {
    const Json entry = Json::Share(action);
    if (ActionIdMatches(entry.Get("action").AsDouble(), actionId)) {
      names.actionName = actionName;
      names.response = entry.Get("response");
      break;
    }
  }
  return names;
}

EncodedBody EncodeTypedValues(const Json& values, const Json& types) {
  const TypeProgram program = CompileTypes(types);
  ByteStream out;
  EncodedBody body;
  body.refusal = EncodeList(values, program, 0, out);
  if (body.refusal == EncodeRefusal::None) body.bytes = out.GetData();
  return body;
}

std::optional<std::string> BuildRequestPacket(std::string_view moduleName, std::string_view actionName,
                                              std::string_view argumentText) {
  const Json entry = G().protocol.moduleTable.Get(moduleName).Get("Object").Get(actionName);
  const std::string name = std::string(moduleName) + "." + std::string(actionName);
  if (!entry.IsObject()) {
    // A packet for an action the server does not know would only confuse it:
    // send nothing and say so once.
    LogRefusalOnce("unknown:" + name, "[协议]协议中没有" + name + "，请求未发送");
    return std::nullopt;
  }
  const uint8_t moduleId = entry.Get("module").AsByte();
  const uint8_t actionId = entry.Get("action").AsByte();

  std::string text(argumentText);
  for (char& c : text) {
    if (c == '\'') c = '"';
  }
  Json values = Json::Parse(text);
  if (!values.IsArray()) values = Json::Array();

  const EncodedBody body = EncodeRequestBody(values, entry.Get("request"));
  switch (body.refusal) {
    case EncodeRefusal::None:
      break;
    case EncodeRefusal::DoesNotFit:
      // The server would read such a body as other values than meant, or
      // none at all: the request stays unsent.
      LogRefusalOnce("misfit:" + name, "[协议]" + name + "的参数与协议不符，请求未发送");
      return std::nullopt;
    case EncodeRefusal::CountTooLarge:
      AppendLog(CurrentSession(), "[协议]" + name + "的文本或列表超过65535，请求未发送");
      return std::nullopt;
  }
  ByteStream packet;
  packet.WriteInt(static_cast<int32_t>(2 + body.bytes.size()));
  packet.WriteByte(moduleId);
  packet.WriteByte(actionId);
  packet.WriteBytes(body.bytes);
  return packet.GetData();
}

Json DecodeTypedValues(ByteStream& stream, const Json& types) {
  const TypeProgram program = CompileTypes(types);
  StreamReader reader = stream.Reader();
  Json values;
  {
    Decoder decoder(reader, program);
    values = Json::Adopt(decoder.DecodeList(0));
  }
  stream.SetPosition(reader.GetPosition());
  return values;
}

namespace {

// A packet whose module and action ids the reader is at.
DecodedPacket DecodeNamedPacket(StreamReader& reader) {
  const int m = reader.ReadByte();
  const int a = reader.ReadByte();
  const IndexEntry found = FindInIndex(m, a);
  if (!found.module) return DecodedPacket{kNoName, kNoName, {}, {}};
  if (!found.action) return DecodedPacket{found.module->name, kNoName, {}, {}};
  Decoder decoder(reader, found.action->program);
  return DecodedPacket{found.module->name, found.action->name, Json::Adopt(decoder.DecodeList(0)), {}};
}

}  // namespace

DecodedPacket DecodePacket(std::string_view bytes) {
  if (bytes.starts_with("\x78\x9C")) {
    const std::string inflated = ZlibUncompress(bytes, kPacketInflateCap);
    // A stream that does not inflate is dropped rather than read as the
    // action 0 of module 0.
    if (inflated.empty()) return DecodedPacket{kNoName, kNoName, {}, {}};
    StreamReader reader(inflated);
    return DecodeNamedPacket(reader);
  }
  // The packet is read where it lies; only a compressed one is copied, as
  // it is inflated.
  StreamReader reader(bytes);
  return DecodeNamedPacket(reader);
}

}  // namespace yz
