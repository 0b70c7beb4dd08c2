#include "session/connection/receiving.h"

#include <QCoreApplication>

#include <memory>
#include <string>

#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/game_client.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"

namespace yz {
namespace {

constexpr std::string_view kChatModule = "Mod_Chat_Base";
constexpr std::string_view kPlayerModule = "Mod_Player_Base";
constexpr std::size_t kLengthFieldBytes = 4;

bool g_cutPosted = false;

int32_t FrontLength(const std::string& buffer) {
  ByteStream stream(std::string_view(buffer).substr(0, kLengthFieldBytes));
  return stream.ReadInt();
}

// Garbage where a length field should be: nothing after it can be framed
// again, so the connection goes and the reconnect policy takes over through
// the client's closed event.
void DropConnection(SessionContext& session, int32_t length) {
  session.connection.receiveBuffer.clear();
  AppendLog(session, "[系统]收到长度为" + std::to_string(length) + "的数据包，断开连接");
  // Our own reference keeps the client alive through its closed event, in
  // which the session may let go of it.
  const std::shared_ptr<TcpClient> client = session.connection.gameClient;
  if (client) client->Close();
}

enum class Front { Incomplete, Broken, Complete };

// What the front of the receive buffer holds; length is its length field.
Front FrontOfBuffer(const SessionContext& session, int32_t& length) {
  const std::string& buffer = session.connection.receiveBuffer;
  if (buffer.size() < kLengthFieldBytes) return Front::Incomplete;
  length = FrontLength(buffer);
  if (length < kMinPacketLength || length > kMaxPacketLength) return Front::Broken;
  if (static_cast<std::size_t>(length) > buffer.size() - kLengthFieldBytes) return Front::Incomplete;
  return Front::Complete;
}

void PostCutting() {
  if (g_cutPosted) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  g_cutPosted = true;
  QMetaObject::invokeMethod(
      app,
      [] {
        g_cutPosted = false;
        SplitReceivedPackets(CurrentSession(), {});
      },
      Qt::QueuedConnection);
}

}  // namespace

void OnGameClientDataArrived(uint64_t clientIdentity, const QByteArray& bytes) {
  SessionContext& session = CurrentSession();
  if (!IsCurrentGameClient(session, clientIdentity)) return;
  session.connection.receiveBuffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  PostCutting();
}

void OnGameClientOpened(uint64_t clientIdentity) {
  SessionContext& session = CurrentSession();
  if (!IsCurrentGameClient(session, clientIdentity)) return;
  session.connection.receiveBuffer.clear();
}

void SplitReceivedPackets(SessionContext& session, std::string_view bytes) {
  session.connection.receiveBuffer.append(bytes);
  bool eventsProcessed = true;  // nothing to let through before the first packet
  for (;;) {
    // The buffer is looked at anew every time: routing and event processing
    // may run nested arrivals that cut from it.
    int32_t length = 0;
    const Front front = FrontOfBuffer(session, length);
    if (front == Front::Incomplete) return;
    if (front == Front::Broken) {
      DropConnection(session, length);
      return;
    }
    if (!eventsProcessed) {
      // Keeps the window alive through a burst of replies.
      eventsProcessed = true;
      if (!IsQuitting()) CurrentPump().Run(0);
      continue;
    }
    std::string& buffer = session.connection.receiveBuffer;
    const std::size_t packetSize = static_cast<std::size_t>(length);
    const std::string packet = buffer.substr(kLengthFieldBytes, packetSize);
    buffer.erase(0, kLengthFieldBytes + packetSize);
    RoutePacket(session, packet);
    eventsProcessed = false;
  }
}

void RoutePacket(SessionContext& session, std::string_view packetBytes) {
  const DecodedPacket packet = DecodePacket(packetBytes);
  if (packet.moduleName.empty() || packet.actionName.empty()) return;
  // Only the action name is compared: a reply of the same name from another
  // module ends the wait as well.
  if (packet.actionName == session.connection.pendingAction) session.connection.replyWait = 0;
  if (packet.moduleName == kChatModule) return;
  if (const ReplyDispatcher* found = FindReplyDispatcher(packet.moduleName)) {
    // A copy: the handler may wait, and the registry may change meanwhile.
    const ReplyDispatcher dispatcher = *found;
    if (dispatcher) dispatcher(session, packet.actionName, packet.body);
  }
  if (packet.moduleName == kPlayerModule) RunPlayerPacketHook(session);
}

}  // namespace yz
