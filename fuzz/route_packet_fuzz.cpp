// One packet from the game server (the bytes after its length field), plain
// or one zlib stream, routed to the program's own reply dispatchers in a
// blank session.
#include <string_view>

#include "program_support.h"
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

  SessionContext& session = fuzz::FreshSession();
  session.connection.pendingAction = decoded.actionName.empty() ? "login" : decoded.actionName;
  session.connection.replyWait = 1;
  RoutePacket(session, bytes);
  SessionContext& after = CurrentSession();
  // The packet that a request waits for ends the wait, and nothing else does.
  if (!decoded.actionName.empty()) fuzz::Check(after.connection.replyWait == 0, "the awaited reply ends the wait");
  return 0;
}
