// A protocol description from outside (a cache file or a download, here as
// its JSON text; a zlib stream is inflated first, as the program does):
// installed, then for every action a request built with arguments that fit
// its request list, and a packet decoded by its response list from the rest
// of the input. Each input starts from the built-in description again.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "program_support.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/protocol/zlib_inflate.h"

namespace {

using namespace yz;

// Arguments of the kinds a request type list asks for, as the argument
// text of a request builder ("'" for a double quote).
std::string FittingArguments(const Json& types, int depth) {
  std::string text = "[";
  for (std::size_t i = 0; i < types.Size(); ++i) {
    if (i > 0) text += ',';
    const Json type = types.At(i);
    if (type.IsArray()) {
      // One record; a list nested past the depth limit takes any value.
      text += depth < kMaxTypeDepth ? "[" + FittingArguments(type, depth + 1) + "]" : "null";
    } else if (type.IsString() && type.AsString() == "StringUtil") {
      text += "'x'";
    } else {
      text += "1";
    }
  }
  return text + "]";
}

// How deep json-c parses nested arrays.
constexpr int kParsableNesting = 32;

int NestingOf(std::string_view text) {
  int depth = 0, deepest = 0;
  for (const char c : text) {
    if (c == '[') deepest = std::max(deepest, ++depth);
    if (c == ']') --depth;
  }
  return deepest;
}

// Only the first actions are walked: a description can list very many.
constexpr std::size_t kActionsPerInput = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUpProgramOnce(false);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view source = input.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  const std::string inflated =
      source.size() >= 2 && source[0] == '\x78' ? ZlibUncompress(source, kDescriptionInflateCap) : std::string();
  const Json description = Json::Parse(inflated.empty() ? source : std::string_view(inflated));

  // The built-in description, inflated and parsed once.
  static const Json builtIn = [] {
    Json description = Json::Object();
    description.Set("ver", Json::FromString(G().protocol.protocolVersion));
    description.Set("Mod", G().protocol.moduleIdTable);
    description.Set("Object", G().protocol.moduleTable);
    description.Set("Int", G().protocol.statusCodeTable);
    return description;
  }();
  InstallProtocolDescription(builtIn, true);
  fuzz::FreshSession();
  ResetRequestRefusalLog();
  if (description.IsEmpty()) return 0;
  InstallProtocolDescription(description, true);

  std::size_t walked = 0;
  G().protocol.moduleTable.ForEachMember([&](std::string_view module, const Json& entry) {
    entry.Get("Object").ForEachMember([&](std::string_view action, const Json& info) {
      if (++walked > kActionsPerInput || !info.IsObject()) return;
      const Json request = info.Get("request");
      const std::string arguments = request.IsArray() ? FittingArguments(request, 0) : "[]";
      const std::optional<std::string> packet = BuildRequestPacket(module, action, arguments);
      // Argument texts nested deeper than JSON text may be do not parse.
      fuzz::Check(packet.has_value() || NestingOf(arguments) >= kParsableNesting,
                  "a request whose arguments fit its list is sent");
      if (packet) {
        ByteStream framed(*packet);
        fuzz::Check(framed.ReadInt() == static_cast<int32_t>(packet->size()) - 4, "the length field counts the rest");
        fuzz::Check(framed.ReadByte() == info.Get("module").AsByte(), "the packet carries its module id");
        fuzz::Check(framed.ReadByte() == info.Get("action").AsByte(), "the packet carries its action id");
      }
      std::string reply;
      reply += static_cast<char>(info.Get("module").AsByte());
      reply += static_cast<char>(info.Get("action").AsByte());
      reply.append(body);
      const DecodedPacket decoded = DecodePacket(reply);
      fuzz::Check(decoded.actionName.empty() || decoded.body.IsArray(), "a recognised reply has a body array");
      // The codec's index of the description names the ids as a walk does
      // (78 9C would start a compressed packet).
      const PacketNames searched = NamesOfIdsBySearch(static_cast<uint8_t>(reply[0]), static_cast<uint8_t>(reply[1]));
      fuzz::Check(reply.compare(0, 2, "\x78\x9C") == 0 ||
                      (decoded.moduleName == searched.moduleName && decoded.actionName == searched.actionName),
                  "the index names a reply's ids as the walk does");
    });
  });
  return 0;
}
