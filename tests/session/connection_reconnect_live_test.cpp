// A server that lets the player in and drops the connection right after
// the login reply, again and again, with the real event loop, the real
// clock and the real connection: only the rest before a reconnect is
// shortened. Every drop the reconnect rules allow must lead to another
// attempt a rest later, also a drop during the login that a reconnect
// itself made; and the ways out of those rounds: a login from the browser
// window at another server, or reconnecting switched off.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/clock.h"
#include "session/login/login_page.h"
#include "session/login/login_sequence.h"
#include "session/requests.h"

namespace yz::test {
namespace {

constexpr int kRestMs = 200;
// The longest a test may take however loaded the machine is: a round is a
// rest and two quick exchanges on 127.0.0.1.
constexpr int kDeadlineMs = 60000;

// Calls then() once, from the event loop, as soon as done() holds: the
// tests' way to act while the program waits inside its own loops.
class Watch {
 public:
  Watch(std::function<bool()> done, std::function<void()> then) : done_(std::move(done)), then_(std::move(then)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (!done_()) return;
      timer_.stop();
      then_();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> done_;
  std::function<void()> then_;
  QTimer timer_;
};

class LiveReconnect : public ::testing::Test {
 protected:
  TestState state_;  // first, so it outlives the fixture's server

  void SetUp() override {
    InitWireTypeNames();
    const Json description = LoadProtocolSource();
    InstallProtocolDescription(description, true);
    server = std::make_unique<FakeGameServer>(description);  // no virtual pump: real time
    server->On("login").Reply("Mod_Player_Base", "login", LoginReply());
    server->SetEventLog([this](const std::string& line) {
      if (line.rfind("connection ", 0) == 0) connectedAt.push_back(CurrentClock().MonotonicMs());
      if (line.rfind("closing ", 0) == 0) closedAt.push_back(CurrentClock().MonotonicMs());
    });
    RegisterConnection();
    RegisterPlayerModule();
    RegisterLogin();
    CurrentTiming().reconnectRestMs = kRestMs;
    // However the program's loops end, a test ends: quitting ends every wait.
    QTimer::singleShot(kDeadlineMs, &guard_, [this] {
      deadlinePassed = true;
      BeginQuit();
    });
  }

  void TearDown() override {
    CurrentTiming() = savedTiming_;
    TestState::Reset();  // the session lets go of its client while the server is there
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // A session logged in through the server with the account's reconnect
  // settings read, as after a login's set-up.
  void LogIn(int32_t limit, int32_t pauseMinutes) {
    LogInThrough(*server);
    SessionContext& session = CurrentSession();
    session.settings.iniPath = dir.File("Setting/JB_12_hero.ini");
    session.settings.autoReconnect = true;
    session.settings.reconnectLimit = limit;
    session.settings.reconnectPauseMinutes = pauseMinutes;
    ClearLog();
  }

  int Logins() const { return static_cast<int>(server->RequestsOf("login").size()); }

  static int Count(const std::string& text) {
    const std::vector<std::string> lines = LogLineTexts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  // Every new connection came at least a rest after the server dropped the
  // one before.
  void ExpectARestBeforeEachReconnect() const {
    for (std::size_t i = 0; i < closedAt.size() && i + 1 < connectedAt.size(); ++i) {
      EXPECT_GE(connectedAt[i + 1] - closedAt[i], kRestMs) << "reconnect " << i + 1;
    }
  }

  TempRunDir dir;
  std::unique_ptr<FakeGameServer> server;
  std::vector<int64_t> connectedAt, closedAt;  // monotonic ms, as the server saw them
  bool deadlinePassed = false;

 private:
  Timing savedTiming_ = CurrentTiming();
  QObject guard_;
};

// The server's reply and its close arrive together, so whether the program
// reads the reply before it notices the close is left open: the tests count
// what happened rather than expect one order of lines.

TEST_F(LiveReconnect, ALoginFromThePageIsTriedAgainAfterEveryDrop) {
  server->CloseAfter(1);
  // The login runs for as long as the server keeps dropping; the user ends
  // the program during a rest after the fourth login.
  const Watch quit([this] { return Logins() >= 4 && CurrentSession().flags.reconnecting == 0; }, [] { BeginQuit(); });
  ReadLoginPageText(GamePage(server->port()));

  EXPECT_FALSE(deadlinePassed) << LogText();
  const int logins = Logins();
  EXPECT_GE(logins, 4);
  EXPECT_EQ(server->connections(), logins);  // one login per connection, none in parallel
  EXPECT_EQ(Count(kLogConnectServerOk), 1);
  EXPECT_EQ(Count(kLogReconnectOk), logins - 1) << LogText();
  // Given up only when the program ended.
  EXPECT_EQ(Count(kLogLoginFailed), 1) << LogText();
  EXPECT_EQ(LogLineTexts().back(), kLogLoginFailed);
  ExpectARestBeforeEachReconnect();
}

TEST_F(LiveReconnect, WithALimitOfTwoTheFourthDropInTheWindowPauses) {
  LogIn(2, 5);
  server->CloseAfter(1);
  closedAt.push_back(CurrentClock().MonotonicMs());
  server->Play(server->NewScript().Close());
  const std::string pause = "[系统]重连次数超过3次，暂停5分钟";
  ASSERT_TRUE(WaitPumpingUntil([&] { return Count(pause) > 0; }, kDeadlineMs, 10)) << LogText();
  EXPECT_FALSE(deadlinePassed);

  // The first drop starts the window, the next two count 1 and 2, the
  // fourth counts 3 and pauses.
  EXPECT_EQ(Logins(), 1 + 3);
  EXPECT_EQ(Count(kLogReconnectOk), 3) << LogText();
  EXPECT_EQ(Count(kLogDisconnected), 4);
  EXPECT_EQ(Count(pause), 1);
  EXPECT_EQ(LogLineTexts().back(), pause);
  EXPECT_EQ(CurrentSession().runState.reconnectCount, 3);
  EXPECT_GT(CurrentSession().runState.reconnectPauseStart, 0);

  // Paused: several rests go by without a connection.
  const int connections = server->connections();
  WaitPumping(5 * kRestMs);
  EXPECT_EQ(server->connections(), connections);
  EXPECT_EQ(CurrentSession().connection.connectionState, kOffLine);
  ExpectARestBeforeEachReconnect();
}

TEST_F(LiveReconnect, WithoutALimitADropDuringARequestIsTriedUntilAConnectionStays) {
  LogIn(-1, 0);
  // The next request on each connection is its last: the first drop comes
  // while a request waits, as it mostly does.
  server->CloseAfter(1);
  const Watch stay([this] { return Logins() >= 1 + 6; }, [this] { server->CloseAfter(0); });
  RequestPlayerGetPlayerInfo(CurrentSession());
  ASSERT_TRUE(WaitPumpingUntil([] { return Count(kLogReloginOk) > 0; }, kDeadlineMs, 10)) << LogText();

  EXPECT_FALSE(deadlinePassed) << LogText();
  const int logins = Logins();
  EXPECT_GE(logins, 1 + 7);
  // One attempt per drop, none twice: every connection but the last was
  // dropped once and reconnected once.
  EXPECT_EQ(server->connections(), logins);
  EXPECT_EQ(Count(kLogDisconnected), logins - 1) << LogText();
  EXPECT_EQ(Count(kLogReconnectOk), logins - 1);
  EXPECT_EQ(Count(kLogReloginOk) + Count(kLogReloginFailed), logins - 1);
  const std::vector<std::string> lines = LogLineTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLogReloginOk);
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_TRUE(GameClientConnected(session));
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.flags.reconnecting, 0);
  ExpectARestBeforeEachReconnect();
}

// The user gives up on a server that drops every login and opens the game
// page of another one from the browser window: the new login gets through,
// the rounds of the old one end with it, and the old server hears nothing
// more.
TEST_F(LiveReconnect, ALoginFromThePageAtAnotherServerEndsTheRoundsOfTheOneThatDrops) {
  const Json description = LoadProtocolSource();
  FakeGameServer healthy(description);
  healthy.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  // The set-up's own requests are answered, so it runs through at once.
  healthy.On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  healthy.On("get_player_info").Reply("Mod_Player_Base", "get_player_info", R"(["hero", 5])");
  healthy.On("get_game_assistant_info").Reply("Mod_Player_Base", "get_game_assistant_info", "[]");
  healthy.On("get_role_list").Reply("Mod_Role_Base", "get_role_list", "[]");
  healthy.On("research_list").Reply("Mod_Research_Base", "research_list", "[]");
  server->CloseAfter(1);

  int loginsBeforeTheSwitch = -1;
  // During a rest after the second drop, the browser window is opened
  // again and its page names the healthy server.
  const Watch reopen([this] { return Logins() >= 2 && CurrentSession().flags.reconnecting == 0; },
                     [this, &healthy, &loginsBeforeTheSwitch] {
                       loginsBeforeTheSwitch = Logins();
                       ReopenPageLogin();
                       ReadLoginPageText(GamePage(healthy.port()));
                     });
  ReadLoginPageText(GamePage(server->port()));
  ASSERT_GE(loginsBeforeTheSwitch, 2) << LogText();
  // Several rests go by.
  WaitPumping(5 * kRestMs);

  EXPECT_FALSE(deadlinePassed) << LogText();
  EXPECT_EQ(Logins(), loginsBeforeTheSwitch);
  EXPECT_EQ(healthy.RequestsOf("login").size(), 1u);
  EXPECT_EQ(healthy.RequestsOf("research_list").size(), 1u);  // the set-up ran on the new server
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.serverPort, healthy.port());
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_TRUE(GameClientConnected(session));
  const std::vector<std::string> lines = LogLineTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLogDataRead) << LogText();
  EXPECT_EQ(Count(kLogLoginFailed), 0);
}

// Switched off in the settings while a rest runs: the reconnect that rest
// leads to is the last one. The server drops each relogin before it
// answers, so every round ends as a drop the rounds themselves must take.
TEST_F(LiveReconnect, ReconnectingSwitchedOffDuringARestEndsTheRounds) {
  LogIn(-1, 0);
  server->On("login").Close();
  int loginsAtTheSwitch = -1;
  const Watch switchOff([this] { return Logins() >= 3 && CurrentSession().flags.reconnecting == 0; },
                        [this, &loginsAtTheSwitch] {
                          loginsAtTheSwitch = Logins();
                          CurrentSession().settings.autoReconnect = false;
                        });
  server->Play(server->NewScript().Close());
  ASSERT_TRUE(WaitPumpingUntil([&] { return loginsAtTheSwitch > 0; }, kDeadlineMs, 10)) << LogText();
  ASSERT_TRUE(WaitPumpingUntil([&] { return Logins() > loginsAtTheSwitch; }, kDeadlineMs, 10)) << LogText();
  // Several rests go by without another connection.
  WaitPumping(5 * kRestMs);

  EXPECT_FALSE(deadlinePassed);
  EXPECT_EQ(Logins(), loginsAtTheSwitch + 1) << LogText();
  EXPECT_EQ(server->connections(), Logins());
  EXPECT_EQ(CurrentSession().connection.connectionState, kOffLine);
  EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
}

}  // namespace
}  // namespace yz::test
