#include "session/connection/receiving.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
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
// A receive buffer that grew past this for a large packet is given back to
// the system once the packet was cut.
constexpr std::size_t kKeptReceiveCapacity = std::size_t{64} << 10;

// Between two packets of one pass the window's events run once this long
// has gone by since they last ran: a burst holds the window not much longer
// than this, and small packets do not pay a round of events each.
constexpr int64_t kEventPassIntervalUs = 8000;
// Reading the clock costs about as much as routing a small packet, so it is
// read after runs of packets: a run doubles (up to the longest) while runs
// take less than the quick time, and falls back to one packet as soon as a
// run takes longer.
constexpr int64_t kQuickRunUs = 250;
constexpr int kLongestRun = 64;

bool g_cutPosted = false;
// Cutting passes running, nested ones included.
int g_cuttingDepth = 0;
// The session whose status panel a player packet of a cutting pass left to
// be redrawn; null when nothing is owed.
SessionContext* g_redrawOwedTo = nullptr;

struct CuttingPass {
  CuttingPass() { ++g_cuttingDepth; }
  ~CuttingPass() { --g_cuttingDepth; }
  CuttingPass(const CuttingPass&) = delete;
  CuttingPass& operator=(const CuttingPass&) = delete;
};

// Redraws the status panel if a packet left it owed: before the window's
// events run, when a cutting pass ends, and before the connection is dropped,
// so the panel never shows older values than the records hold while the
// window can be seen.
void PayOwedRedraw() {
  SessionContext* session = g_redrawOwedTo;
  if (!session) return;
  g_redrawOwedTo = nullptr;
  // Nothing is shown any more once the user chose to end the program.
  if (IsQuitting()) return;
  RunPlayerPacketHook(*session);
}

void OweRedraw(SessionContext& session) {
  if (g_redrawOwedTo && g_redrawOwedTo != &session) PayOwedRedraw();
  g_redrawOwedTo = &session;
}

// Where packets of one module go. Packets come in runs of one module, so
// the last answer is kept: it holds while the codec's index and the
// dispatchers stay the same, and within one index a module name is told by
// its address.
struct ModuleRoute {
  const std::string* moduleName = nullptr;
  uint64_t indexGeneration = 0;
  uint64_t dispatcherVersion = 0;
  bool chat = false;
  bool player = false;
  const ReplyDispatcher* dispatcher = nullptr;
};

ModuleRoute RouteOfModule(const std::string& moduleName) {
  static ModuleRoute last;
  const uint64_t generation = ProtocolIndexGeneration();
  const uint64_t version = ReplyDispatcherVersion();
  if (last.moduleName != &moduleName || last.indexGeneration != generation || last.dispatcherVersion != version) {
    last = ModuleRoute{&moduleName,
                       generation,
                       version,
                       moduleName == kChatModule,
                       moduleName == kPlayerModule,
                       FindReplyDispatcher(moduleName)};
  }
  return last;
}

// The big-endian length field at offset, as ByteStream::ReadInt reads it,
// without copying the four bytes into a stream of their own.
int32_t LengthAt(const std::string& buffer, std::size_t offset) {
  uint32_t length = 0;
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) length = length << 8 | static_cast<uint8_t>(buffer[offset + i]);
  return static_cast<int32_t>(length);
}

// When the cutting lets the window's events run: once 8 ms have gone by
// since they last ran, in this pass or in a handler's wait. With the runs
// between clock readings, a burst holds the window 8 ms and at most about
// half a millisecond of quick packets more, or one slow packet.
class EventPacer {
 public:
  explicit EventPacer(const Clock& clock) : clock_(clock) { EventsRan(); }
  // After a packet was routed: whether the events are due before the next.
  bool Due() {
    if (++routed_ < run_) return false;
    routed_ = 0;
    const int64_t now = clock_.MonotonicUs();
    run_ = now - lastReading_ < kQuickRunUs ? std::min(run_ * 2, kLongestRun) : 1;
    lastReading_ = now;
    if (EventPassCount() != passes_) {
      // A handler waited: the events ran inside its wait.
      passes_ = EventPassCount();
      lastEvents_ = now;
      return false;
    }
    return now - lastEvents_ >= kEventPassIntervalUs;
  }
  void EventsRan() {
    passes_ = EventPassCount();
    lastEvents_ = lastReading_ = clock_.MonotonicUs();
    routed_ = 0;
    run_ = 1;
  }

 private:
  const Clock& clock_;
  uint64_t passes_ = 0;
  int64_t lastEvents_ = 0;
  int64_t lastReading_ = 0;
  int routed_ = 0;
  int run_ = 1;
};

void ClearReceiveBuffer(ConnectionRecord& connection) {
  connection.receiveBuffer.clear();
  connection.receiveOffset = 0;
}

// Drops the bytes cut during a pass in one go: erasing each packet from the
// front as it is cut would copy the rest of a burst once per packet.
void CompactReceiveBuffer(ConnectionRecord& connection) {
  std::string& buffer = connection.receiveBuffer;
  buffer.erase(0, std::min(connection.receiveOffset, buffer.size()));
  connection.receiveOffset = 0;
  if (buffer.capacity() > kKeptReceiveCapacity && buffer.size() < buffer.capacity() / 4) buffer.shrink_to_fit();
}

// Garbage where a length field should be: nothing after it can be framed
// again, so the connection goes and the reconnect policy takes over through
// the client's closed event.
void DropConnection(SessionContext& session, int32_t length) {
  ClearReceiveBuffer(session.connection);
  AppendLog(session, "[系统]收到长度为" + std::to_string(length) + "的数据包，断开连接");
  // Our own reference keeps the client alive through its closed event, in
  // which the session may let go of it.
  const std::shared_ptr<TcpClient> client = session.connection.gameClient;
  if (client) client->Close();
}

enum class Front { Incomplete, Broken, Complete };

// What the receive buffer holds behind the bytes already cut; length is the
// length field there.
Front FrontOfBuffer(const ConnectionRecord& connection, int32_t& length) {
  const std::string& buffer = connection.receiveBuffer;
  const std::size_t offset = std::min(connection.receiveOffset, buffer.size());
  const std::size_t left = buffer.size() - offset;
  if (left < kLengthFieldBytes) return Front::Incomplete;
  length = LengthAt(buffer, offset);
  if (length < kMinPacketLength || length > kMaxPacketLength) return Front::Broken;
  if (static_cast<std::size_t>(length) > left - kLengthFieldBytes) return Front::Incomplete;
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
  ClearReceiveBuffer(session.connection);
}

void SplitReceivedPackets(SessionContext& session, std::string_view bytes) {
  session.connection.receiveBuffer.append(bytes);
  SetEventPassHook(&PayOwedRedraw);
  const CuttingPass pass;
  // The pass runs from the event loop: the events have just run.
  EventPacer pacer(CurrentClock());
  bool eventsDue = false;
  for (;;) {
    // Once the user chose to end the program nothing is routed any more:
    // the rest of a burst would only be acted on after the quit.
    if (IsQuitting()) break;
    // The buffer and the offset are looked at anew every time: routing and
    // event processing may run nested passes that cut from the same buffer
    // (and compact it when they end), or a new login may replace the session.
    ConnectionRecord& connection = session.connection;
    int32_t length = 0;
    const Front front = FrontOfBuffer(connection, length);
    if (front == Front::Incomplete) break;
    if (front == Front::Broken) {
      PayOwedRedraw();
      DropConnection(session, length);
      return;
    }
    if (eventsDue) {
      // Keeps the window alive through a burst of replies.
      RunEventPass();
      pacer.EventsRan();
      eventsDue = false;
      continue;
    }
    const std::size_t start = connection.receiveOffset + kLengthFieldBytes;
    connection.receiveOffset = start + static_cast<std::size_t>(length);
    // The packet's bytes are read before anything that could change the
    // buffer runs.
    RoutePacket(session, std::string_view(connection.receiveBuffer).substr(start, static_cast<std::size_t>(length)));
    eventsDue = pacer.Due();
  }
  CompactReceiveBuffer(session.connection);
  PayOwedRedraw();
}

void RoutePacket(SessionContext& session, std::string_view packetBytes) {
  const DecodedPacket packet = DecodePacket(packetBytes);
  if (packet.moduleName.empty() || packet.actionName.empty()) return;
  // Only the action name is compared: a reply of the same name from another
  // module ends the wait as well.
  if (packet.actionName == session.connection.pendingAction) session.connection.replyWait = 0;
  // A copy: packets routed inside the handler's wait replace the kept answer.
  const ModuleRoute route = RouteOfModule(packet.moduleName);
  if (route.chat) return;
  if (route.dispatcher) {
    // A copy: the handler may wait, and the registry may change meanwhile.
    const ReplyDispatcher dispatcher = *route.dispatcher;
    if (dispatcher) dispatcher(session, packet.actionName, packet.body);
  }
  if (route.player) {
    // Inside a cutting pass the redraw waits for the events to run, so a
    // burst of player packets costs one redraw per round of events.
    if (g_cuttingDepth > 0) {
      OweRedraw(session);
    } else {
      RunPlayerPacketHook(session);
    }
  }
}

}  // namespace yz
