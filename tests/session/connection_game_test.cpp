// Connecting to the game server and logging in over the session's own
// connection, against the fake game server in virtual time; the heartbeat.

#include "connection_game_fixture.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/connection/game_client.h"
#include "session/records/login_parameters.h"

namespace yz::test {
namespace {

// Baseline login values as a game page gives them; each case below starts from a fresh copy and
// changes one thing. Of these, curVer and clientUrl never appear in the expected argument text, so
// only ten values are sent.
LoginParameters PageParameters() {
  LoginParameters params;
  params.playerName = "hero";
  params.hashCode = "h4sh";
  params.time = "1386900000";
  params.source = "portal";
  params.regDate = "20130101";
  params.nonKid = "0";
  params.idCard = "110";
  params.openTime = "1386000000";
  params.isNewest = "1";
  params.stage = "一";
  params.client = "web";
  params.curVer = "2013111701";
  params.clientUrl = "http://cdn/";
  return params;
}

// The expected texts show the rules: text fields are single-quoted; regDate, openTime and isNewest
// go out bare as numbers; nonKid "1" empties the id card, while "0" or an empty nonKid keeps it.
TEST(GameLoginArguments, TextsAreQuotedAndNumbersStayNumbers) {
  struct Case {
    const char* name;
    void (*change)(LoginParameters&);
    const char* text;
  } cases[] = {
      {"as the page gives them", [](LoginParameters&) {},
       "['hero','h4sh','1386900000','portal',20130101,'110',1386000000,1,'一','web']"},
      {"no id-card check sends no id card", [](LoginParameters& p) { p.nonKid = "1"; },
       "['hero','h4sh','1386900000','portal',20130101,'',1386000000,1,'一','web']"},
      {"an empty non_kid keeps the id card", [](LoginParameters& p) { p.nonKid = ""; },
       "['hero','h4sh','1386900000','portal',20130101,'110',1386000000,1,'一','web']"},
      {"a missing registration date is sent as 0", [](LoginParameters& p) { p.regDate = ""; },
       "['hero','h4sh','1386900000','portal',0,'110',1386000000,1,'一','web']"},
      {"a number field holding more than a number is sent as 0",
       [](LoginParameters& p) {
         // Sent bare, "1,2" would add an element to the list and "1]" would close it early, so
         // both are expected as 0.
         p.openTime = "1,2";
         p.isNewest = "1]";
       },
       "['hero','h4sh','1386900000','portal',20130101,'110',0,0,'一','web']"},
      {"a quote in a text cannot end it", [](LoginParameters& p) { p.playerName = "a','b"; },
       "['a\\u0027,\\u0027b','h4sh','1386900000','portal',20130101,'110',1386000000,1,'一','web']"},
      {"a negative number is a number", [](LoginParameters& p) { p.isNewest = "-1"; },
       "['hero','h4sh','1386900000','portal',20130101,'110',1386000000,-1,'一','web']"},
  };
  // Each case copies the baseline again, so one case's change never leaks into the next.
  for (const Case& c : cases) {
    LoginParameters params = PageParameters();
    c.change(params);
    EXPECT_EQ(LoginArgumentText(params), c.text) << c.name;
  }
}

// Accepted hosts are IPv4 addresses, IPv6 addresses and dotted host names whose labels neither
// start nor end with a hyphen. Empty input, query text, empty labels, paths, spaces, a port suffix
// or a lone dot are refused.
TEST(GameHost, OnlyAddressesAndHostNamesAreServers) {
  for (const char* host : {"127.0.0.1", "s12.game.example.com", "::1", "localhost", "a-b.c9"}) {
    EXPECT_TRUE(IsValidGameHost(host)) << host;
  }
  for (const char* host :
       {"", "10.0.0.7&port=8001", "a..b", "-a.com", "a-.com", "host/path", "a b", "evil.com:80", "."}) {
    EXPECT_FALSE(IsValidGameHost(host)) << host;
  }
  // Found by fuzzing: an address parser reads only up to a zero byte or
  // past spaces, so such bytes must not make an address of what follows.
  for (const char* hex :
       {"31 00 20 00 2d 30 2e 34", "31 2e 32 2e 33 2e 34 00 65 76 69 6c", "20 31 2e 32 2e 33 2e 34"}) {
    // HexBytes builds a std::string holding the raw bytes, so embedded zero bytes and leading
    // spaces reach the check with the string's full length.
    const std::string host = HexBytes(hex);
    EXPECT_FALSE(IsValidGameHost(host)) << hex;
  }
}

class GameConnection : public GameConnectionTest {};

TEST_F(GameConnection, AnAddressThatIsNoServerIsRefusedWithoutAConnection) {
  struct Case {
    const char* host;
    int32_t port;
  } cases[] = {{"", 8001},
               {"10.0.0.7&port=8001&player_name=x", 8001},
               {"127.0.0.1", 0},
               {"127.0.0.1", 65536},
               {"127.0.0.1", -1}};
  for (const Case& c : cases) {
    // The log is cleared per case so each case expects exactly its own single line.
    ClearLog();
    SessionContext& session = CurrentSession();
    session.connection.serverIp = c.host;
    session.connection.serverPort = c.port;
    EXPECT_EQ(ConnectGameServer(session), 0) << c.host << ":" << c.port;
    EXPECT_EQ(LogLines(), std::vector<std::string>{kLogConnectPortFailed});
  }
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(GameConnection, ARefusedConnectionIsLoggedAndTheClientKeptForTheNextTry) {
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  const int deadPort = server->port();
  // Destroying the server frees the port, so the connect to it is refused.
  server.reset();  // nobody listens there any more
  session.connection.serverPort = deadPort;
  EXPECT_EQ(ConnectGameServer(session), 0);
  EXPECT_EQ(LogLines(), std::vector<std::string>{kLogConnectPortFailed});
  // Even a failed connect leaves a client on the session, and the retry at 116 must reuse that
  // same object, as 117 checks.
  const std::shared_ptr<TcpClient> client = session.connection.gameClient;
  ASSERT_TRUE(client);

  // The new server listens on a fresh port, which is why the port is set again before retrying.
  server = std::make_unique<FakeGameServer>(description, &pump);
  session.connection.serverPort = server->port();
  EXPECT_EQ(ConnectGameServer(session), 1);
  EXPECT_EQ(session.connection.gameClient, client);
}

TEST_F(GameConnection, TheLoginSendsTheTenPageValuesWithTheirWireKinds) {
  AnswerLogin();
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  session.connection.serverPort = server->port();
  session.connection.loginParams = PageParameters();
  // The empty registration date is sent as 0, which keeps the list valid when the server parses
  // it.
  session.connection.loginParams.regDate = "";  // would leave the list unparsable if sent bare
  ASSERT_EQ(ConnectGameServer(session), 1);
  // After connecting, the client is tagged with the player name.
  EXPECT_EQ(session.connection.gameClient->Tag(), "hero");
  EXPECT_EQ(LoginGame(session), 1);
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  const std::vector<FakeGameServer::Request> logins = server->RequestsOf("login");
  ASSERT_EQ(logins.size(), 1u);
  // The server parses the single-quoted list and prints it back as JSON, hence double quotes and 0
  // for the empty date.
  EXPECT_EQ(logins[0].values.ToText(), R"(["hero","h4sh","1386900000","portal",0,"110",1386000000,1,"一","web"])");
  EXPECT_TRUE(LogLines().empty());
}

// The connection stays up after each failed login, so the state remains kOnLine while playerId
// stays 0 whatever status comes back.
TEST_F(GameConnection, ALoginThatFailsLeavesNoPlayerAndTheStatusBarAsItWas) {
  struct Case {
    int status;
    const char* logLine;
  } cases[] = {
      {4, "[登陆]登陆失败，帐号被限制登陆"}, {2, "[登陆]登陆游戏失败，还未创建角色"}, {1, "[登陆]登陆游戏失败1"}};
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  session.connection.serverPort = server->port();
  session.connection.loginParams = PageParameters();
  ASSERT_EQ(ConnectGameServer(session), 1);
  for (const Case& c : cases) {
    ClearLog();
    AnswerLogin(c.status, 99);
    EXPECT_EQ(LoginGame(session), 0) << c.status;
    EXPECT_EQ(session.player.playerId, 0);
    EXPECT_EQ(session.connection.connectionState, kOnLine);
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.logLine});
  }
}

// Without an answer the login wait runs on virtual time. The 200 ms upper margin allows for the
// pump's step granularity, and the awaited action stays "login" afterwards.
TEST_F(GameConnection, ALoginWithoutAnswerEndsAfterFifteenSecondsOfItsOwn) {
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  session.connection.serverPort = server->port();
  session.connection.loginParams = PageParameters();
  ASSERT_EQ(ConnectGameServer(session), 1);
  StartSecondClock();  // stands still: nobody is logged in
  const int64_t start = Now();
  EXPECT_EQ(RequestPlayerLogin(session), 0);
  EXPECT_GE(Now() - start, 15000);
  EXPECT_LE(Now() - start, 15200);
  EXPECT_EQ(session.connection.pendingAction, "login");
}

// No connect is made, so there is no client. The request fails at once, yet still records "login"
// as awaited and resets playerId from 5 to 0.
TEST_F(GameConnection, ALoginThatCannotBeSentKeepsItsAwaitedAction) {
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  session.connection.serverPort = server->port();
  session.player.playerId = 5;
  EXPECT_EQ(RequestPlayerLogin(session), 0);  // no client at all
  EXPECT_EQ(session.connection.pendingAction, "login");
  EXPECT_EQ(session.player.playerId, 0);
}

// Only the first tick finds the session logged in and not offline, so it alone sends server_time
// and stores the returned 1384852736. The wait before the last check gives any later request time
// to arrive.
TEST_F(GameConnection, TheHeartbeatAsksTheServerTimeOnlyWhileOnline) {
  LogIn();
  server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  OnPulseTimerTick();
  EXPECT_EQ(server->RequestsOf("server_time").size(), 1u);
  EXPECT_EQ(CurrentSession().connection.serverTime, 1384852736);

  CurrentSession().player.playerId = 0;
  OnPulseTimerTick();
  CurrentSession().player.playerId = kPlayerId;
  CurrentSession().connection.connectionState = kOffLine;  // reconnecting is off
  OnPulseTimerTick();
  WaitPumping(500);
  EXPECT_EQ(server->RequestsOf("server_time").size(), 1u);
}

// After InstallSession the earlier client's identity no longer matches the session's client, even
// with the same player name, so its close is ignored despite autoReconnect. The 11 s wait leaves
// room for any reconnect or log line to appear, and the server still counts only the LogIn
// connection.
TEST_F(GameConnection, AClosedClientOfAnEarlierSessionIsIgnored) {
  LogIn();
  const std::shared_ptr<TcpClient> earlier = CurrentSession().connection.gameClient;
  // A new login replaced the session; the earlier client, same player name
  // and all, is no longer the session's.
  SessionContext fresh;
  fresh.connection.loginParams.playerName = "hero";
  fresh.settings.autoReconnect = true;
  InstallSession(fresh);
  OnGameClientClosed(earlier->Identity());
  WaitPumping(11000);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(CurrentSession().connection.connectionState, "");
  EXPECT_EQ(server->connections(), 1);
}

// Online means a nonzero playerId and a state other than kOffLine; the default empty state counts
// as online.
TEST_F(GameConnection, OnlyALoggedInSessionThatIsNotOffLineCountsAsOnline) {
  SessionContext session;
  EXPECT_FALSE(GameSessionOnline(session));
  session.player.playerId = 7;
  EXPECT_TRUE(GameSessionOnline(session));
  session.connection.connectionState = kOffLine;
  EXPECT_FALSE(GameSessionOnline(session));
}

}  // namespace
}  // namespace yz::test
