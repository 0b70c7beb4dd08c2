// What a closed connection leads to under each reconnect setting, in
// virtual time against the fake game server.

#include <functional>

#include "connection_game_fixture.h"
#include "platform/pump.h"
#include "session/main_surface.h"
#include "session/requests.h"

namespace yz::test {
namespace {

class GameReconnect : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    LogIn();
    ClearLog();
    AutoPlaySettings& settings = CurrentSession().settings;
    settings.iniPath = dir.File("Setting/JB_12_hero.ini");  // the account's settings are read
    settings.autoReconnect = true;
    settings.reconnectLimit = -1;
    settings.reconnectPauseMinutes = 0;
  }

  // The server drops the connection; returns once the session noticed. The
  // policy runs from inside this wait, so a reconnect may be over by then.
  void ServerCloses() {
    const int before = Disconnects();
    server->Play(server->NewScript().Close());
    ASSERT_TRUE(WaitPumpingUntil([&] { return Disconnects() > before; }, 2000, 10));
  }

  static int Count(const std::string& text) {
    int count = 0;
    for (const std::string& line : LogLines()) count += line == text ? 1 : 0;
    return count;
  }
  static int Disconnects() { return Count(kLogDisconnected); }

  // Lets ms of virtual time pass in steps of a request's wait.
  static void Pass(int ms) {
    for (int done = 0; done < ms; done += 100) WaitPumping(100);
  }

  static int Reconnects() { return Count(kLogReloginOk); }

  static const std::string& State() { return CurrentSession().connection.connectionState; }
};

TEST_F(GameReconnect, SwitchedOffAClosedConnectionOnlyShowsOffLine) {
  CurrentSession().settings.autoReconnect = false;
  ServerCloses();
  Pass(20000);
  EXPECT_EQ(LogLines(), std::vector<std::string>{kLogDisconnected});
  EXPECT_EQ(State(), kOffLine);
  EXPECT_EQ(server->connections(), 1);
  EXPECT_FALSE(GameSessionOnline(CurrentSession()));  // the browser window may log in anew
}

TEST_F(GameReconnect, WithoutALimitEveryCloseReconnectsAfterTenSeconds) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ServerCloses();
    ASSERT_TRUE(WaitPumpingUntil([&] { return Reconnects() == round; }, 15000, 100));
    EXPECT_EQ(LastStampSeconds(kLogReconnectOk) - LastStampSeconds(kLogDisconnected), 10);
    EXPECT_EQ(server->connections(), round + 1);
    EXPECT_EQ(State(), kOnLine);
    EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
    EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
  }
  EXPECT_EQ(LogLines(), (std::vector<std::string>{kLogDisconnected, kLogReconnectOk, kLogReloginOk, kLogDisconnected,
                                                  kLogReconnectOk, kLogReloginOk, kLogDisconnected, kLogReconnectOk,
                                                  kLogReloginOk}));
  EXPECT_EQ(server->RequestsOf("login").size(), 4u);
}

// The server answers a re-login and drops the connection at once: the
// close comes while the reconnect still runs. Each such drop is reconnected
// in turn, and success is reported only for a connection that stays.
TEST_F(GameReconnect, AConnectionDroppedDuringTheReloginIsReconnectedAgain) {
  const struct Case {
    const char* what;
    int drops;  // re-logins in a row whose connection the server drops
  } cases[] = {{"the 1st", 1}, {"the 1st and 2nd", 2}, {"the first three", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.drops; ++i) {
      server->Once("login").Reply("Mod_Player_Base", "login", "[0,12345,0,0,0,0,0]").Close();
    }
    const int connections = server->connections();
    const int succeeded = Reconnects();
    const int failed = Count(kLogReloginFailed);
    ServerCloses();
    ASSERT_TRUE(WaitPumpingUntil([&] { return Reconnects() > succeeded; }, (c.drops + 1) * 15000, 100));
    Pass(1000);
    EXPECT_EQ(server->connections(), connections + c.drops + 1);
    EXPECT_EQ(Reconnects(), succeeded + 1);
    EXPECT_EQ(Count(kLogReloginFailed), failed + c.drops);
    EXPECT_EQ(State(), kOnLine);
    EXPECT_TRUE(GameClientConnected(CurrentSession()));
    EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
  }
}

TEST_F(GameReconnect, AServerThatDropsEveryReloginIsTriedUntilThePolicyStops) {
  server->On("login").Reply("Mod_Player_Base", "login", LoginReply()).Close();
  // Unlimited: every drop is tried again, ten seconds later, for as long as
  // the server drops. After 70 s the user's limit becomes 2: the third
  // counted reconnect within the new window pauses.
  int unlimited = 0;  // connections until then
  VirtualTimer limit(pump, 70000, [&] {
    if (unlimited > 0) return;
    unlimited = server->connections();
    AutoPlaySettings& settings = CurrentSession().settings;
    settings.reconnectLimit = 2;
    settings.reconnectPauseMinutes = 5;
    CurrentSession().runState.reconnectWindowStart = 0;
    CurrentSession().runState.reconnectCount = 0;
  });
  ServerCloses();
  ASSERT_TRUE(WaitPumpingUntil([&] { return Logged("[系统]重连次数超过3次，暂停5分钟"); }, 140000, 100));
  EXPECT_GE(unlimited, 1 + 6);
  EXPECT_EQ(server->connections(), unlimited + 3);
  EXPECT_EQ(Reconnects(), 0);
  EXPECT_FALSE(GameClientConnected(CurrentSession()));
  const int paused = server->connections();
  Pass(60000);
  EXPECT_EQ(server->connections(), paused);
}

TEST_F(GameReconnect, PastTheLimitReconnectingPausesAndTheHeartbeatResumesItAfterThePause) {
  AutoPlaySettings& settings = CurrentSession().settings;
  settings.reconnectLimit = 2;
  settings.reconnectPauseMinutes = 5;
  for (int round = 1; round <= 3; ++round) {
    ServerCloses();
    ASSERT_TRUE(WaitPumpingUntil([&] { return Reconnects() == round; }, 12000, 100)) << round;
  }
  EXPECT_EQ(CurrentSession().runState.reconnectCount, 2);
  ServerCloses();
  Pass(12000);
  EXPECT_TRUE(Logged("[系统]重连次数超过3次，暂停5分钟"));
  EXPECT_EQ(Reconnects(), 3);
  EXPECT_EQ(State(), kOffLine);
  EXPECT_GT(CurrentSession().runState.reconnectPauseStart, 0);

  // The heartbeat is what tries again; within the pause it does nothing.
  OnPulseTimerTick();
  Pass(1000);
  EXPECT_EQ(Reconnects(), 3);
  clock.Advance(5 * 60 * 1000);
  OnPulseTimerTick();
  EXPECT_EQ(Reconnects(), 4);
  EXPECT_EQ(State(), kOnLine);
}

TEST_F(GameReconnect, APauseOfZeroMinutesNeverEnds) {
  AutoPlaySettings& settings = CurrentSession().settings;
  settings.reconnectLimit = 1;
  CurrentSession().runState.reconnectPauseStart = 1;  // paused long ago
  ServerCloses();
  Pass(12000);
  clock.Advance(24 * 3600 * 1000);
  OnPulseTimerTick();
  Pass(1000);
  EXPECT_EQ(Reconnects(), 0);
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(GameReconnect, AVeryLowLimitSwitchesReconnectingOffAtTheFirstClose) {
  CurrentSession().settings.reconnectLimit = -4;
  ServerCloses();
  Pass(12000);
  EXPECT_FALSE(CurrentSession().settings.autoReconnect);
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{kLogDisconnected});
}

TEST_F(GameReconnect, AFailedReconnectIsLoggedAndTriedAgainByTheHeartbeat) {
  server.reset();  // the game server goes down
  ASSERT_TRUE(WaitPumpingUntil([] { return Disconnects() == 1; }, 2000, 10));
  Pass(12000);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{kLogDisconnected, kLogConnectPortFailed, kLogReconnectFailed}));
  EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
  EXPECT_EQ(State(), kOffLine);

  server = std::make_unique<FakeGameServer>(description, &pump);
  AnswerLogin();
  CurrentSession().connection.serverPort = server->port();
  OnPulseTimerTick();
  EXPECT_EQ(Reconnects(), 1);
  EXPECT_EQ(State(), kOnLine);
}

TEST_F(GameReconnect, TheHeartbeatsTriesAreNotCountedAndNeverSwitchReconnectingOff) {
  AutoPlaySettings& settings = CurrentSession().settings;
  settings.reconnectLimit = 1;  // a counted second try within the window would pause
  server.reset();               // the game server goes down
  ASSERT_TRUE(WaitPumpingUntil([] { return Disconnects() == 1; }, 2000, 10));
  Pass(12000);
  ASSERT_EQ(Count(kLogReconnectFailed), 1);
  const RunState before = CurrentSession().runState;
  for (int tick = 1; tick <= 5; ++tick) {
    OnPulseTimerTick();
    EXPECT_EQ(Count(kLogReconnectFailed), 1 + tick);
  }
  EXPECT_EQ(CurrentSession().runState.reconnectCount, before.reconnectCount);
  EXPECT_EQ(CurrentSession().runState.reconnectPauseStart, 0);
  EXPECT_TRUE(settings.autoReconnect);
  EXPECT_FALSE(Logged("[系统]重连次数超过"));
}

TEST_F(GameReconnect, UntilTheAccountsSettingsAreReadTheFilesDefaultsDecide) {
  CurrentSession().settings = AutoPlaySettings{};  // not read yet: all zero, reconnecting off
  ServerCloses();
  ASSERT_TRUE(WaitPumpingUntil([&] { return Reconnects() == 1; }, 15000, 100));
  EXPECT_EQ(LastStampSeconds(kLogReconnectOk) - LastStampSeconds(kLogDisconnected), 10);
  EXPECT_EQ(State(), kOnLine);
}

TEST_F(GameReconnect, ARequestWaitingThroughAReconnectWhoseLoginIsNeverAnsweredStillEnds) {
  StartSecondClock();
  server->On("login");  // the server takes the new connection but never answers its login
  bool dropped = false;
  VirtualTimer drop(pump, 500, [&] {
    if (dropped) return;
    dropped = true;
    server->Play(server->NewScript().Close());
  });
  // Safety: without an end of its own the wait would hold the test forever.
  VirtualTimer quit(pump, 60000, [] { BeginQuit(); });
  const int64_t start = Now();
  EXPECT_EQ(RequestPlayerGetPlayerInfo(CurrentSession()), 1);
  EXPECT_FALSE(IsQuitting());
  // The drop, the ten-second rest, the reconnect and the login's own 15 s.
  EXPECT_LE(Now() - start, 27000);
  EXPECT_TRUE(Logged(kLogReloginFailed));
  EXPECT_EQ(CurrentSession().player.playerId, 0);
}

TEST_F(GameReconnect, ARejectedReloginIsReported) {
  AnswerLogin(4);
  ServerCloses();
  Pass(12000);
  EXPECT_TRUE(Logged(kLogReconnectOk));
  EXPECT_TRUE(Logged(kLogReloginFailed));
  EXPECT_EQ(CurrentSession().player.playerId, 0);
  EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
}

TEST_F(GameReconnect, ANewLoginDuringTheRestEndsTheOldSessionsReconnect) {
  bool replaced = false;
  VirtualTimer newLogin(pump, 3000, [&replaced] {
    if (replaced) return;
    replaced = true;
    SessionContext fresh;
    fresh.connection.loginParams.playerName = "other";
    InstallSession(fresh);
  });
  ServerCloses();
  Pass(12000);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(Reconnects(), 0);
  EXPECT_EQ(State(), "");
}

// A heartbeat's try held back while a page was read belongs to the session
// it came due for: when a login has replaced that session by the hold's
// end, the try is dropped, even though the new session is offline too and
// would reconnect on a try of its own.
TEST_F(GameReconnect, AHeldHeartbeatTryIsDroppedWhenItsSessionWasReplaced) {
  CurrentSession().settings.autoReconnect = false;
  ServerCloses();  // offline, with no reconnect running
  {
    const ReconnectHold readingAPage;
    CurrentSession().settings.autoReconnect = true;
    OnPulseTimerTick();
    SessionContext replacing;
    replacing.connection.serverIp = "127.0.0.1";
    replacing.connection.serverPort = server->port();
    replacing.connection.loginParams.playerName = "other";
    replacing.connection.connectionState = kOffLine;
    InstallSession(replacing);
  }
  Pass(2000);
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(Reconnects(), 0);
}

}  // namespace
}  // namespace yz::test
