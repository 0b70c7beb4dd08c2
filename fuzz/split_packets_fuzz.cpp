// A stream of bytes from the game server, cut into arrivals, through the
// receive path. The first byte seeds the cuts; the rest is the stream. After
// every arrival what stays in the receive buffer is the incomplete front of
// a packet with a length in range, and the packets routed are exactly those
// that a plain framer finds, in order.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "program_support.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"
#include "session/registry.h"

namespace {

using namespace yz;

std::vector<std::string>& Routed() {
  static std::vector<std::string> routed;
  return routed;
}

int32_t BigEndianLength(std::string_view bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(value);
}

// The framing rule on its own: packets off the front of what has arrived; a
// length outside 2 .. 16 MiB throws everything away.
struct Framer {
  std::string buffer;
  std::vector<std::string> packets;

  void Arrive(std::string_view bytes) {
    buffer.append(bytes);
    while (buffer.size() >= 4) {
      const int32_t length = BigEndianLength(buffer);
      if (length < kMinPacketLength || length > kMaxPacketLength) {
        buffer.clear();
        return;
      }
      if (buffer.size() - 4 < static_cast<std::size_t>(length)) return;
      const DecodedPacket packet = DecodePacket(std::string_view(buffer).substr(4, static_cast<std::size_t>(length)));
      if (!packet.actionName.empty() && packet.moduleName != "Mod_Chat_Base") {
        packets.push_back(packet.moduleName + "." + packet.actionName);
      }
      buffer.erase(0, 4 + static_cast<std::size_t>(length));
    }
  }
};

void RegisterRecorders() {
  ClearRegistries();
  G().protocol.moduleIdTable.ForEachMember([](std::string_view, const Json& name) {
    const std::string module = name.AsString();
    RegisterReplyDispatcher(module, [module](SessionContext&, const std::string& action, const Json&) {
      Routed().push_back(module + "." + action);
    });
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::SetUpProgramOnce(false);
    RegisterRecorders();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  SessionContext& session = fuzz::FreshSession();
  Routed().clear();
  Framer framer;
  for (std::size_t at = 0; at < stream.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t cut = std::min<std::size_t>(stream.size() - at, 1 + (seed >> 16) % 48);
    const std::string_view arrival = stream.substr(at, cut);
    at += cut;
    SplitReceivedPackets(session, arrival);
    framer.Arrive(arrival);

    const ConnectionRecord& connection = CurrentSession().connection;
    fuzz::Check(connection.receiveOffset == 0, "a pass drops what it cut");
    fuzz::Check(connection.receiveBuffer == framer.buffer, "the buffer keeps exactly the unframed rest");
    if (connection.receiveBuffer.size() >= 4) {
      const int32_t length = BigEndianLength(connection.receiveBuffer);
      fuzz::Check(length >= kMinPacketLength && length <= kMaxPacketLength, "a kept front has a length in range");
      fuzz::Check(connection.receiveBuffer.size() - 4 < static_cast<std::size_t>(length), "a kept front is incomplete");
    }
  }
  fuzz::Check(Routed() == framer.packets, "every framed packet is routed once, in order");
  return 0;
}
