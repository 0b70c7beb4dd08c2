// One packet from the game server (the bytes after its length field), plain
// or one zlib stream, routed to the program's own reply dispatchers in a
// blank session. A plain packet is also named and decoded by walking the
// description, which the codec's index must agree with.
#include <algorithm>
#include <string_view>

#include "program_support.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace yz;
  fuzz::SetUpProgramOnce(true);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const DecodedPacket decoded = DecodePacket(bytes);
  fuzz::Check(!decoded.actionName.empty() <= !decoded.moduleName.empty(), "an action is named only with its module");
  fuzz::Check(decoded.actionName.empty() || decoded.body.IsArray(), "a recognised packet has a body array");
  fuzz::Check(!decoded.actionName.empty() || decoded.body.IsEmpty(), "an unrecognised packet has no body");

  const bool compressed = size >= 2 && data[0] == 0x78 && data[1] == 0x9C;
  if (!compressed) {
    const int moduleId = size > 0 ? data[0] : 0;
    const int actionId = size > 1 ? data[1] : 0;
    const PacketNames indexed = NamesOfIds(moduleId, actionId);
    const PacketNames searched = NamesOfIdsBySearch(moduleId, actionId);
    fuzz::Check(indexed.moduleName == searched.moduleName && indexed.actionName == searched.actionName &&
                    indexed.response.Raw() == searched.response.Raw(),
                "the index names the ids as the walk does");
    fuzz::Check(decoded.moduleName == searched.moduleName && decoded.actionName == searched.actionName,
                "the packet is named as the walk names it");
    if (!searched.actionName.empty()) {
      ByteStream rest(bytes.substr(std::min<size_t>(size, 2)));
      fuzz::Check(decoded.body.ToText() == DecodeResponseBody(rest, searched.response).ToText(),
                  "the packet decodes to the values of the walk's response list");
    }
  }

  SessionContext& session = fuzz::FreshSession();
  session.connection.pendingAction = decoded.actionName.empty() ? "login" : decoded.actionName;
  session.connection.replyWait = 1;
  RoutePacket(session, bytes);
  SessionContext& after = CurrentSession();
  // The packet that a request waits for ends the wait, and nothing else does.
  if (!decoded.actionName.empty()) fuzz::Check(after.connection.replyWait == 0, "the awaited reply ends the wait");
  return 0;
}
