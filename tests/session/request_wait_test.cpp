// Sending a request and waiting for its reply through the fake game server,
// in virtual time: the reply ends the wait, the one-second clock ends it when
// no reply comes, and requests sent inside another request's wait take over
// the one awaited-action slot.

#include "session/connection/request_wait.h"

#include <functional>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/requests.h"
#include "support/takeover.h"

namespace yz::test {
namespace {

class RequestWaitTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    client = Connect();
    StartSecondClock();
  }

  std::shared_ptr<TcpClient> client;
};

TEST_F(RequestWaitTest, AReplyEndsTheWaitAndItsHandlerHasRunWhenTheBuilderReturns) {
  server->On("get_player_info").Reply("Mod_Player_Base", "get_player_info", R"(["hero", 5])");
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_LT(took, 1000);
  ASSERT_EQ(server->RequestsOf("get_player_info").size(), 1u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].rfind("Mod_Player_Base.get_player_info [\"hero\",5,", 0), 0u) << events[0];
  EXPECT_EQ(CurrentSession().connection.pendingAction, "get_player_info");
}

TEST_F(RequestWaitTest, WithoutAReplyTheOneSecondClockEndsTheWaitAfterTheBudget) {
  CurrentSession().runState.lastActionOk = 0;
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetGameAssistantInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);  // sent, even though nothing came back
  EXPECT_GE(took, 5000);
  EXPECT_LE(took, 5100);
  EXPECT_EQ(CurrentSession().runState.lastActionOk, 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(RequestWaitTest, AnUnansweredWaitEndsByItsBudgetWhoeverIsLoggedIn) {
  // server_time waits 2 s. The one-second clock counts only while a player
  // is logged in; without one the wait still ends a second after its budget
  // (with one, the clock ends it at the budget: the test above).
  struct Case {
    const char* name;
    int32_t playerId;
    std::function<void(SessionContext&)> midway;  // 500 ms into the wait
    int64_t atLeastMs;
    int64_t atMostMs;
  };
  const std::vector<Case> cases = {
      {"nobody logged in", 0, nullptr, 3000, 3100},
      {"the player is gone midway", 7, [](SessionContext& s) { s.player.playerId = 0; }, 3000, 3100},
      {"a failed login inside took the slot over", 7,
       [](SessionContext& s) {
         s.player.playerId = 0;
         s.connection.pendingAction = "login";
         s.connection.replyWait = 15;
       },
       3000, 3100},
  };
  // Safety: a wait without an end of its own would hold the test forever.
  VirtualTimer quit(pump, 30000, [] { BeginQuit(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentSession().player.playerId = c.playerId;
    bool done = false;
    VirtualTimer midway(pump, 500, [&] {
      if (done || !c.midway) return;
      done = true;
      c.midway(CurrentSession());
    });
    int result = 0;
    const int64_t took = Timed([] { return RequestPlayerServerTime(CurrentSession()); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_GE(took, c.atLeastMs);
    EXPECT_LE(took, c.atMostMs);
    ASSERT_FALSE(IsQuitting());
  }
}

struct AnswerCase {
  const char* name;
  std::function<void(FakeGameServer&)> script;
  std::vector<std::string> routed;
};

TEST_F(RequestWaitTest, RepliesArriveHoweverTheServerWritesThem) {
  const std::string push = "Mod_Town_Base.player_count []";
  const std::string reply = "Mod_Player_Base.get_player_war_cd_time [42]";
  const std::vector<AnswerCase> cases = {
      {"after a delay",
       [](FakeGameServer& s) {
         s.On("get_player_war_cd_time").After(1500).Reply("Mod_Player_Base", "get_player_war_cd_time", "[42]");
       },
       {reply, "refresh"}},
      {"a push before the reply",
       [](FakeGameServer& s) {
         s.On("get_player_war_cd_time")
             .Reply("Mod_Town_Base", "player_count", "[]")
             .Reply("Mod_Player_Base", "get_player_war_cd_time", "[42]");
       },
       {push, reply, "refresh"}},
      {"two packets in one write",
       [](FakeGameServer& s) {
         s.On("get_player_war_cd_time")
             .Raw(s.Packet("Mod_Town_Base", "player_count", "[]") +
                  s.Packet("Mod_Player_Base", "get_player_war_cd_time", "[42]"));
       },
       {push, reply, "refresh"}},
      {"one packet over three writes",
       [](FakeGameServer& s) {
         s.On("get_player_war_cd_time").Split(s.Packet("Mod_Player_Base", "get_player_war_cd_time", "[42]"), {2, 7});
       },
       {reply, "refresh"}},
      {"a compressed packet",
       [](FakeGameServer& s) {
         s.On("get_player_war_cd_time").Compressed("Mod_Player_Base", "get_player_war_cd_time", "[42]");
       },
       {reply, "refresh"}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    c.script(*server);
    int result = 0;
    const int64_t took = Timed([] { return RequestPlayerGetPlayerWarCdTime(CurrentSession(), 9); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_LT(took, 2000);
    EXPECT_EQ(events, c.routed);
    EXPECT_TRUE(CurrentSession().connection.receiveBuffer.empty());
  }
}

TEST_F(RequestWaitTest, AHeartbeatInsideAnotherRequestsWaitEndsBothAndTheLateReplyIsStillHandled) {
  server->On("get_player_info").After(2500).Reply("Mod_Player_Base", "get_player_info", R"(["late"])");
  server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  bool beaten = false;
  int heartbeat = -1;
  VirtualTimer pulse(pump, 500, [&] {
    if (beaten) return;
    beaten = true;
    heartbeat = RequestPlayerServerTime(CurrentSession());
  });
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(heartbeat, 1);
  EXPECT_LT(took, 1500);  // ended by the heartbeat's reply, not its own
  EXPECT_EQ(CurrentSession().connection.pendingAction, "server_time");
  EXPECT_EQ(events, (std::vector<std::string>{"Mod_Player_Base.server_time [1384852736]", "refresh"}));

  Pump(3000);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].rfind("Mod_Player_Base.get_player_info [\"late\"", 0), 0u) << events[2];
}

TEST_F(RequestWaitTest, ABudgetOfZeroReturnsRightAfterSendingAndNoBudgetMeansTen) {
  int result = 0;
  const int64_t took = Timed(
      [] {
        return SentFlag(RequestAndWait(CurrentSession(), {"Mod_Player_Base", "server_time", "[]", 0}));
      },
      result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(took, 0);
  EXPECT_TRUE(WaitPumpingUntil([&] { return server->RequestsOf("server_time").size() == 1; }, 1000, 10));

  SessionContext& session = CurrentSession();
  EXPECT_EQ(SendRequest(session, BuildRequestPacket("Mod_Player_Base", "server_time", "[]")), 1);
  EXPECT_EQ(session.connection.replyWait, 10);
}

TEST_F(RequestWaitTest, AServerThatClosesTheConnectionLeavesTheWaitToItsBudget) {
  int closed = 0;
  QObject::connect(client.get(), &TcpClient::Closed, [&closed] { ++closed; });
  server->On("get_player_info").Close();
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_GE(took, 3000);
  EXPECT_EQ(closed, 1);

  // The next request cannot go out: a second of grace, then 0.
  const int64_t failedTook = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(failedTook, 1000);
  EXPECT_EQ(CurrentSession().connection.pendingAction, "");
}

// A login that takes over during a failed send's one-second pause brings a
// session with a wait of its own: the failed request leaves it alone.
TEST_F(RequestWaitTest, AFailedSendLeavesTheAwaitedActionOfASessionThatReplacedItsOwn) {
  CurrentSession().connection.gameClient.reset();  // every send fails
  const Takeover takeover(pump, 500, "login");
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(took, 1000);
  EXPECT_TRUE(takeover.taken());
  EXPECT_EQ(CurrentSession().connection.pendingAction, "login");
}

TEST_F(RequestWaitTest, AHostileLengthFromTheServerClosesTheConnectionWithoutHarm) {
  int closed = 0;
  QObject::connect(client.get(), &TcpClient::Closed, [&closed] { ++closed; });
  server->On("get_player_info").Raw(HexBytes("7F FF FF FF 00 02 00 00"));
  int result = 0;
  Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(CurrentSession().connection.receiveBuffer.empty());
  EXPECT_NE(LogText().find("[系统]收到长度为2147483647的数据包，断开连接"), std::string::npos);
}

// Senders that ask no watch first (a timer's tick, a heartbeat inside the
// close question's loop) meet the quit here: nothing goes out.
TEST_F(RequestWaitTest, ARequestAskedAfterTheQuitSendsNothing) {
  BeginQuit();
  SessionContext& session = CurrentSession();
  EXPECT_EQ(RequestAndWait(session, {"Mod_Player_Base", "get_player_info", "[]"}), RequestOutcome::Quitting);
  EXPECT_EQ(session.connection.pendingAction, "");
  EXPECT_EQ(SendPacket(session, BuildRequestPacket("Mod_Player_Base", "server_time", "[]")), RequestOutcome::Quitting);
  ResetQuitting();  // only so that the server reads whatever went out
  Pump(200);
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(RequestWaitTest, QuittingEndsAWait) {
  VirtualTimer quit(pump, 500, [] { BeginQuit(); });
  int result = 0;
  const int64_t took = Timed([] { return RequestPlayerGetGameAssistantInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_LT(took, 1000);
}

}  // namespace
}  // namespace yz::test
