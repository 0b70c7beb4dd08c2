// Cutting received bytes into packets and routing them: the arrivals of the
// session's own client are joined, cut by their length fields and handed to
// the dispatcher of their module; the awaited action ends the wait.

#include <QMetaObject>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/connection/receiving.h"

namespace yz::test {
namespace {

// The heartbeat's reply: length 6, module 0, action 22, one integer.
const std::string kServerTime = HexBytes("00 00 00 06 00 16 52 8B 2D 00");
const char* const kServerTimeRouted = "Mod_Player_Base.server_time [1384852736]";

class ReceivingTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // A client that never connects still gives the session its identity.
    CurrentSession().connection.gameClient = MakeGameClient();
  }
  uint64_t ClientIdentity() const { return CurrentSession().connection.gameClient->Identity(); }
  void Arrive(const std::string& bytes) { SplitReceivedPackets(CurrentSession(), bytes); }
  const std::string& Buffer() const { return CurrentSession().connection.receiveBuffer; }
};

TEST_F(ReceivingTest, ServerTimeBytesEndTheWaitReachThePlayerDispatcherAndRefreshThePanel) {
  SessionContext& session = CurrentSession();
  session.connection.pendingAction = "server_time";
  session.connection.replyWait = 2;
  Arrive(kServerTime);
  EXPECT_EQ(events, (std::vector<std::string>{kServerTimeRouted, "refresh"}));
  EXPECT_EQ(session.connection.replyWait, 0);
  EXPECT_EQ(session.connection.pendingAction, "server_time");  // kept until the next request
  EXPECT_TRUE(Buffer().empty());
}

struct CuttingCase {
  const char* name;
  std::vector<std::string> arrivals;
  int routed;  // server_time replies routed
  std::string leftInBuffer;
};

TEST_F(ReceivingTest, ArrivalsAreJoinedAndCutByTheirLengthFields) {
  const std::string p = kServerTime;
  const std::string announces100 = HexBytes("00 00 00 64") + std::string(50, 'x');
  const std::vector<CuttingCase> cases = {
      {"one packet", {p}, 1, ""},
      {"two packets in one arrival", {p + p}, 2, ""},
      {"a packet and three bytes of the next", {p + p.substr(0, 3)}, 1, p.substr(0, 3)},
      {"the next packet completed by a later arrival", {p + p.substr(0, 3), p.substr(3)}, 2, ""},
      {"four bytes, then the rest", {p.substr(0, 4), p.substr(4)}, 1, ""},
      {"cut inside the length field", {p.substr(0, 2), p.substr(2, 5), p.substr(7)}, 1, ""},
      {"one byte at a time",
       {p.substr(0, 1), p.substr(1, 1), p.substr(2, 1), p.substr(3, 1), p.substr(4, 1), p.substr(5, 1), p.substr(6, 1),
        p.substr(7, 1), p.substr(8, 1), p.substr(9, 1)},
       1,
       ""},
      {"length 100 with 50 bytes present", {announces100}, 0, announces100},
  };
  for (const CuttingCase& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    CurrentSession().connection.receiveBuffer.clear();
    for (const std::string& arrival : c.arrivals) Arrive(arrival);
    int routed = 0;
    for (const std::string& event : events) routed += event == kServerTimeRouted;
    EXPECT_EQ(routed, c.routed);
    EXPECT_EQ(ToHex(Buffer()), ToHex(c.leftInBuffer));
  }
}

TEST_F(ReceivingTest, ABurstIsRoutedWholeInOrder) {
  SetPlayerPacketHook(nullptr);
  std::vector<int32_t> times;
  RegisterReplyDispatcher("Mod_Player_Base", [&times](SessionContext&, const std::string&, const Json& body) {
    times.push_back(body.At(0).AsInt32());
  });
  std::string burst;
  for (int i = 0; i < 2000; ++i)
    burst += server->Packet("Mod_Player_Base", "server_time", "[" + std::to_string(i) + "]");
  Arrive(burst + kServerTime.substr(0, 6));
  ASSERT_EQ(times.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(times[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(ToHex(Buffer()), ToHex(kServerTime.substr(0, 6)));
  Arrive(kServerTime.substr(6));
  EXPECT_EQ(times.size(), 2001u);
  EXPECT_TRUE(Buffer().empty());
}

// The user answers the close question with OK while a burst is routed (from
// a handler's wait, or the box's own loop): nothing more of it is routed,
// and the panel is not redrawn for what came before.
TEST_F(ReceivingTest, AfterTheQuitTheRestOfABurstIsNotRouted) {
  RegisterReplyDispatcher("Mod_Player_Base", [this](SessionContext&, const std::string& action, const Json&) {
    events.push_back(action);
    if (events.size() == 1) BeginQuit();
  });
  Arrive(kServerTime + kServerTime + kServerTime);
  EXPECT_EQ(events, (std::vector<std::string>{"server_time"}));
  // Nor is a later arrival.
  Arrive(kServerTime);
  EXPECT_EQ(events, (std::vector<std::string>{"server_time"}));
}

TEST_F(ReceivingTest, AfterALargePacketTheBufferGivesItsMemoryBack) {
  SetPlayerPacketHook(nullptr);
  int routed = 0;
  RegisterReplyDispatcher("Mod_Player_Base", [&routed](SessionContext&, const std::string&, const Json&) { ++routed; });
  // A heartbeat reply with 4 MiB of bytes after its value, in four arrivals.
  const std::string large = HexBytes("00 40 00 06 00 16 00 00 00 01") + std::string(4u << 20, 'x');
  const std::size_t quarter = large.size() / 4;
  for (int i = 0; i < 3; ++i) Arrive(large.substr(quarter * static_cast<std::size_t>(i), quarter));
  EXPECT_EQ(routed, 0);
  EXPECT_GE(CurrentSession().connection.receiveBuffer.capacity(), 3 * quarter);
  Arrive(large.substr(3 * quarter) + kServerTime.substr(0, 3));
  EXPECT_EQ(routed, 1);
  EXPECT_EQ(ToHex(Buffer()), ToHex(kServerTime.substr(0, 3)));
  EXPECT_LT(CurrentSession().connection.receiveBuffer.capacity(), std::size_t{1} << 20);
}

TEST_F(ReceivingTest, EventsRunBetweenTwoPacketsOnceEightMsHaveGoneBy) {
  // The first reply's handler posts an event and takes some time; the event
  // runs before the second reply once 8 ms have gone by, else after the
  // burst.
  const struct {
    int handlerMs;
    std::vector<std::string> order;
  } cases[] = {
      {8, {"server_time", "posted event", "server_time"}},
      {20, {"server_time", "posted event", "server_time"}},
      {7, {"server_time", "server_time", "posted event"}},
      {0, {"server_time", "server_time", "posted event"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handlerMs);
    events.clear();
    RegisterReplyDispatcher("Mod_Player_Base", [this, &c](SessionContext&, const std::string& action, const Json&) {
      events.push_back(action);
      if (events.size() == 1) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { events.push_back("posted event"); }, Qt::QueuedConnection);
        clock.Advance(c.handlerMs);
      }
    });
    SetPlayerPacketHook(nullptr);
    Arrive(kServerTime + kServerTime);
    Pump(10);
    EXPECT_EQ(events, c.order);
  }
}

TEST_F(ReceivingTest, ABurstOfPlayerPacketsRedrawsThePanelOncePerRoundOfEvents) {
  // Four heartbeats, 8 ms spent in the first handler: the panel is redrawn
  // before the window's events run, then once for the other three when the
  // pass ends.
  RegisterReplyDispatcher("Mod_Player_Base", [this](SessionContext&, const std::string& action, const Json&) {
    events.push_back(action);
    if (events.size() == 1) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [this] { events.push_back("posted event"); }, Qt::QueuedConnection);
      clock.Advance(8);
    }
  });
  Arrive(kServerTime + kServerTime + kServerTime + kServerTime);
  EXPECT_EQ(events, (std::vector<std::string>{"server_time", "refresh", "posted event", "server_time", "server_time",
                                              "server_time", "refresh"}));

  // Routed outside a cutting pass, a player packet redraws at once.
  events.clear();
  RoutePacket(CurrentSession(), kServerTime.substr(4));
  EXPECT_EQ(events, (std::vector<std::string>{"server_time", "refresh"}));
}

TEST_F(ReceivingTest, AHandlerThatWaitsRedrawsWhatIsOwedAndItsNestedBurstRedrawsOnce) {
  // One arrival: a heartbeat, a town reply whose handler waits, and the
  // start of a heartbeat. Before the wait lets the window's events run, the
  // panel shows the first heartbeat; the rest of the arrival and two more
  // heartbeats are routed inside the wait, with one redraw when that nested
  // pass ends.
  const std::shared_ptr<TcpClient> client = CurrentSession().connection.gameClient;
  RegisterReplyDispatcher("Mod_Town_Base", [this, client](SessionContext&, const std::string& action, const Json&) {
    events.push_back("enter " + action);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { events.push_back("posted event"); }, Qt::QueuedConnection);
    Q_EMIT client->DataArrived(QByteArray::fromStdString(kServerTime.substr(5) + kServerTime + kServerTime));
    WaitPumping(1000);
    events.push_back("leave " + action);
  });
  Q_EMIT client->DataArrived(QByteArray::fromStdString(
      kServerTime + server->Packet("Mod_Town_Base", "player_count", "[]") + kServerTime.substr(0, 5)));
  Pump(100);
  EXPECT_EQ(events, (std::vector<std::string>{kServerTimeRouted, "enter player_count", "refresh", "posted event",
                                              kServerTimeRouted, kServerTimeRouted, kServerTimeRouted, "refresh",
                                              "leave player_count"}));
  EXPECT_TRUE(Buffer().empty());
}

struct RoutingCase {
  const char* name;
  std::string packet;
  std::string pending;
  bool waitEnds;
  std::vector<std::string> routed;
};

TEST_F(ReceivingTest, TheActionNameAloneEndsAWaitAndTheModuleChoosesTheDispatcher) {
  const std::vector<RoutingCase> cases = {
      {"chat ends a wait for its action but reaches no dispatcher",
       server->Packet("Mod_Chat_Base", "chat_with_world", R"(["hi"])"),
       "chat_with_world",
       true,
       {}},
      {"another module's action of the same name ends the wait; a module without dispatcher drops it",
       server->Packet("Mod_NineRegions_Base", "get_player_info", "[]"),
       "get_player_info",
       true,
       {}},
      {"a reply that is not awaited still reaches its dispatcher",
       server->Packet("Mod_Town_Base", "player_count", "[]"),
       "server_time",
       false,
       {"Mod_Town_Base.player_count []"}},
      {"an unknown module id is dropped", HexBytes("00 00 00 03 01 00 05"), "", false, {}},
      {"an unknown action of a known module is dropped, without a refresh",
       HexBytes("00 00 00 02 00 FF"),
       "",
       false,
       {}},
      {"a compressed packet is inflated first",
       server->CompressedPacket("Mod_Player_Base", "server_time", "[5]"),
       "server_time",
       true,
       {"Mod_Player_Base.server_time [5]", "refresh"}},
      {"a compressed packet that does not inflate is dropped", HexBytes("00 00 00 04 78 9C 00 16"), "", false, {}},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    SessionContext& session = CurrentSession();
    session.connection.pendingAction = c.pending;
    session.connection.replyWait = 3;
    Arrive(c.packet);
    EXPECT_EQ(session.connection.replyWait, c.waitEnds ? 0 : 3);
    EXPECT_EQ(events, c.routed);
    EXPECT_TRUE(Buffer().empty());
  }
}

TEST_F(ReceivingTest, ADispatcherRegisteredOrReplacedBetweenTwoPacketsGetsTheSecond) {
  const std::string packet = server->Packet("Mod_NineRegions_Base", "get_player_info", "[]");
  std::vector<std::string> got;
  Arrive(packet);  // no dispatcher yet
  for (const char* which : {"first", "second"}) {
    RegisterReplyDispatcher("Mod_NineRegions_Base",
                            [&got, which](SessionContext&, const std::string& action, const Json&) {
                              got.push_back(std::string(which) + " " + action);
                            });
    Arrive(packet);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"first get_player_info", "second get_player_info"}));
}

TEST_F(ReceivingTest, ArrivalsOfAClientThatIsNotTheSessionsOwnAreIgnored) {
  // The old client carries the same player name: only its identity tells it
  // apart.
  const std::shared_ptr<TcpClient> stale = MakeGameClient();
  stale->SetTag("tester");
  CurrentSession().connection.gameClient->SetTag("tester");
  OnGameClientDataArrived(stale->Identity(), QByteArray::fromStdString(kServerTime));
  Pump(100);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(Buffer().empty());

  // A session without a client listens to nobody.
  const uint64_t own = ClientIdentity();
  CurrentSession().connection.gameClient.reset();
  OnGameClientDataArrived(own, QByteArray::fromStdString(kServerTime));
  Pump(100);
  EXPECT_TRUE(events.empty());
}

TEST_F(ReceivingTest, TheDataArrivedEventOnlyBuffersAndTheCuttingRunsAfterwards) {
  const std::shared_ptr<TcpClient> client = CurrentSession().connection.gameClient;
  Q_EMIT client->DataArrived(QByteArray::fromStdString(kServerTime.substr(0, 7)));
  Q_EMIT client->DataArrived(QByteArray::fromStdString(kServerTime.substr(7)));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ToHex(Buffer()), ToHex(kServerTime));
  Pump(100);
  EXPECT_EQ(events, (std::vector<std::string>{kServerTimeRouted, "refresh"}));
  EXPECT_TRUE(Buffer().empty());
}

TEST_F(ReceivingTest, AHandlerThatWaitsLetsTheNextArrivalBeRoutedInsideItsWait) {
  // One arrival holds a town reply and the start of a heartbeat reply. The
  // town handler waits a second; the rest of the heartbeat arrives meanwhile
  // and is routed inside that wait, and the outer cutting then finds the
  // buffer used up.
  const std::shared_ptr<TcpClient> client = CurrentSession().connection.gameClient;
  RegisterReplyDispatcher("Mod_Town_Base", [this, client](SessionContext&, const std::string& action, const Json&) {
    events.push_back("enter " + action);
    Q_EMIT client->DataArrived(QByteArray::fromStdString(kServerTime.substr(5)));
    WaitPumping(1000);
    events.push_back("leave " + action);
  });
  SetPlayerPacketHook(nullptr);
  Q_EMIT client->DataArrived(
      QByteArray::fromStdString(server->Packet("Mod_Town_Base", "player_count", "[]") + kServerTime.substr(0, 5)));
  Pump(100);
  EXPECT_EQ(events, (std::vector<std::string>{"enter player_count", kServerTimeRouted, "leave player_count"}));
  EXPECT_TRUE(Buffer().empty());
}

TEST_F(ReceivingTest, AHostileLengthIsLoggedEmptiesTheBufferAndClosesTheConnection) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"0", HexBytes("00 00 00 00 00 16")},    {"1", HexBytes("00 00 00 01 00 16")},
      {"-1", HexBytes("FF FF FF FF 00 16")},   {"16777217", HexBytes("01 00 00 01 00 16")},
      {"2147483647", HexBytes("7F FF FF FF")},
  };
  for (const auto& [length, bytes] : cases) {
    SCOPED_TRACE(length);
    ClearLog();
    events.clear();
    const std::shared_ptr<TcpClient> client = Connect();
    int closed = 0;
    QObject::connect(client.get(), &TcpClient::Closed, [this, &closed] {
      ++closed;
      events.push_back("closed");
    });
    Arrive(kServerTime + kServerTime + bytes);
    // What came before is kept, and the panel shows it before the
    // connection goes.
    EXPECT_EQ(events, (std::vector<std::string>{kServerTimeRouted, kServerTimeRouted, "refresh", "closed"}));
    EXPECT_TRUE(Buffer().empty());
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(closed, 1);
    EXPECT_NE(LogText().find(std::string("[系统]收到长度为") + length + "的数据包，断开连接"), std::string::npos)
        << LogText();
    EXPECT_TRUE(WaitPumpingUntil([&] { return !server->Connected(); }, 1000, 10));
  }
}

TEST_F(ReceivingTest, ALengthOfExactly16MiBWaitsForItsBytes) {
  const std::shared_ptr<TcpClient> client = Connect();
  const std::string start = HexBytes("01 00 00 00 00 16");
  Arrive(start);
  EXPECT_TRUE(client->IsConnected());
  EXPECT_EQ(ToHex(Buffer()), ToHex(start));
  EXPECT_TRUE(LogText().empty());
}

}  // namespace
}  // namespace yz::test
