// A server that lets the player in and drops the connection right after
// the login reply, again and again, with the real event loop, the real
// clock and the real connection: only the rest before a reconnect is
// shortened. Every drop the reconnect rules allow must lead to another
// attempt a rest later, also a drop during the login that a reconnect
// itself made; and the ways out of those rounds: a login from the browser
// window at another server, or reconnecting switched off.

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/connection/session_hooks.h"
#include "session/login/login_page.h"
#include "session/login/login_sequence.h"
#include "session/registry.h"
#include "session/requests.h"
#include "support/fake_http_server.h"
#include "support/stalled_listener.h"
#include "support/status_panes.h"
#include "support/watch.h"

namespace yz::test {
namespace {

constexpr int kRestMs = 200;
// The longest a test may take however loaded the machine is: a round is a
// rest and two quick exchanges on 127.0.0.1.
constexpr int kDeadlineMs = 60000;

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
  std::vector<std::string> linesAtTheQuit;
  const Watch quit([this] { return Logins() >= 4 && CurrentSession().flags.reconnecting == 0; },
                   [&linesAtTheQuit] {
                     linesAtTheQuit = LogLineTexts();
                     BeginQuit();
                   });
  ReadLoginPageText(GamePage(server->port()));

  EXPECT_FALSE(deadlinePassed) << LogText();
  const int logins = Logins();
  EXPECT_GE(logins, 4);
  EXPECT_EQ(server->connections(), logins);  // one login per connection, none in parallel
  EXPECT_EQ(Count(kLogConnectServerOk), 1);
  EXPECT_EQ(Count(kLogReconnectOk), logins - 1) << LogText();
  // Given up only when the program ended, and then without a word.
  EXPECT_EQ(LogLineTexts(), linesAtTheQuit) << LogText();
  EXPECT_EQ(Count(kLogLoginFailed), 0);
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
  AnswerWholeLogin(healthy);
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
  ExpectLoggedInThrough(healthy);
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

// A page read that still waits when another page's read starts a login (a
// portal page slow to answer while the game page opened from it loads)
// holds back the reconnects of the session it began under, not those of the
// login inside it: that login's drops are handled as any login's.
struct DropOfALoginInsideARead {
  const char* name;
  int closedAfterRequest;  // the first connection only; the next one stays
};

class ALoginInsideAPageRead : public LiveReconnect, public ::testing::WithParamInterface<DropOfALoginInsideARead> {};

TEST_P(ALoginInsideAPageRead, IsTriedAgainAfterItsDrop) {
  AnswerWholeLogin(*server);
  server->CloseAfter(GetParam().closedAfterRequest, 1);
  {
    const ReconnectHold outerRead;
    ReadLoginPageText(GamePage(server->port()));
  }
  EXPECT_FALSE(deadlinePassed) << LogText();
  EXPECT_EQ(server->closedAfterRequests(), 1);
  EXPECT_EQ(Logins(), 2) << LogText();
  EXPECT_EQ(Count(kLogReloginOk), 1) << LogText();
  EXPECT_EQ(Count(kLogLoginFailed), 0);
  EXPECT_EQ(Count(kLogDataRead), 1);
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_TRUE(GameClientConnected(session));
}

INSTANTIATE_TEST_SUITE_P(Drops, ALoginInsideAPageRead,
                         ::testing::Values(DropOfALoginInsideARead{"RightAfterLettingThePlayerIn", 1},
                                           DropOfALoginInsideARead{"DuringTheSetUp", 3}),
                         [](const ::testing::TestParamInfo<DropOfALoginInsideARead>& info) {
                           return std::string(info.param.name);
                         });

// A login from the page at a healthy server, taking over while an older
// login or reconnect waits. Whatever the older one waited for, it ends
// without a word once its wait ends: the new session stays as the new login
// left it, logged in and connected, and its last line is its own.
class Takeover : public LiveReconnect {
 protected:
  void SetUp() override {
    LiveReconnect::SetUp();
    ASSERT_NE(stalled.port(), 0);
    healthy = std::make_unique<FakeGameServer>(LoadProtocolSource());
    AnswerWholeLogin(*healthy);
  }

  // The login from the page that takes over: the browser window opened
  // again, and its page names the healthy server.
  void TakeOver() {
    takenOver = true;
    ReopenPageLogin();
    ReadLoginPageText(GamePage(healthy->port()));
  }

  void ExpectTheNewSessionStays() {
    ASSERT_TRUE(takenOver) << LogText();
    // The older waits have ended; let any late step of theirs show.
    WaitPumping(3 * kRestMs);
    EXPECT_FALSE(deadlinePassed) << LogText();
    ExpectLoggedInThrough(*healthy);
    EXPECT_EQ(CurrentSession().flags.reconnecting, 0);
    EXPECT_EQ(Count(kLogDataRead), 1) << LogText();
    for (const char* failure : {kLogConnectPortFailed, kLogConnectServerFailed, kLogLoginFailed, kLogReconnectFailed,
                                kLogReloginFailed, kLogReloginOk}) {
      EXPECT_EQ(Count(failure), 0) << failure << "\n" << LogText();
    }
  }

  std::unique_ptr<FakeGameServer> healthy;
  StalledListener stalled;
  bool takenOver = false;
};

TEST_F(Takeover, WhileTheOlderPageLoginConnects) {
  // Nothing waits between the older login's session going in and its
  // connect, so a session naming the stalled port is one that connects.
  const Watch takeOver([this] { return CurrentSession().connection.serverPort == stalled.port(); },
                       [this] { TakeOver(); });
  ReadLoginPageText(GamePage(stalled.port()));
  ExpectTheNewSessionStays();
}

TEST_F(Takeover, WhileAReconnectConnects) {
  LogIn(-1, 0);
  // The server stops taking connections, and drops the one it has.
  CurrentSession().connection.serverPort = stalled.port();
  const Watch takeOver([] { return CurrentSession().flags.reconnecting != 0; }, [this] { TakeOver(); });
  server->Play(server->NewScript().Close());
  ASSERT_TRUE(WaitPumpingUntil([this] { return takenOver; }, kDeadlineMs, 10)) << LogText();
  ExpectTheNewSessionStays();
}

TEST_F(Takeover, WhileAReconnectsLoginWaitsForItsAnswer) {
  LogIn(-1, 0);
  server->On("login");  // no answer from now on
  const Watch takeOver([this] { return Logins() >= 2 && CurrentSession().flags.reconnecting != 0; },
                       [this] { TakeOver(); });
  server->Play(server->NewScript().Close());
  ASSERT_TRUE(WaitPumpingUntil([this] { return takenOver; }, kDeadlineMs, 10)) << LogText();
  ExpectTheNewSessionStays();
}

TEST_F(Takeover, WhileTheOlderLoginsSetUpWaitsAndTheNewSessionIsOnline) {
  // The older server lets the player in, answers the set-up's first request
  // and drops the connection at its second: the set-up step waits in the
  // rest before a reconnect, and the browser window, opened again, reads
  // pages since the session is offline.
  server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  server->On("get_player_info").Close();
  const Watch takeOver(
      [this] {
        const SessionContext& session = CurrentSession();
        return !server->RequestsOf("get_player_info").empty() && session.connection.connectionState == kOffLine &&
               session.flags.reconnecting == 0;
      },
      [this] { TakeOver(); });
  ReadLoginPageText(GamePage(server->port()));
  ExpectTheNewSessionStays();
  EXPECT_EQ(Logins(), 1);
}

// A game page naming the server under another protocol version.
std::string PageAtVersion(int port, const std::string& version) {
  std::string page = GamePage(port);
  return page.replace(page.find("cur_ver=2013111701"), 18, "cur_ver=" + version);
}

// From the moment a login from the page begins, the session it replaces
// starts no reconnect, however long the new login waits for its protocol
// description: here the game-data server answers only after a heartbeat or
// a drop of the older session had every chance to start one.
class TakeoverDuringTheDownload : public Takeover {
 protected:
  void TakeOverWhile(const std::function<void()>& duringTheDownload) {
    G().gameDatabase.gameDataBaseUrl = http.url("/db/");
    http.SetHandler("/db/protocols/2014010101.txt", [this, duringTheDownload](const FakeHttpServer::Request&) {
      loginsWhenTheDownloadBegan = Logins();
      connectionsWhenTheDownloadBegan = server->connections();
      duringTheDownload();
      return FakeHttpServer::Response{200, ServedDescription("2014010101")};
    });
    takenOver = true;
    ReadLoginPageText(PageAtVersion(healthy->port(), "2014010101"));
    EXPECT_EQ(G().protocol.protocolVersion, "2014010101");
    EXPECT_EQ(Logins(), loginsWhenTheDownloadBegan);
    EXPECT_EQ(server->connections(), connectionsWhenTheDownloadBegan);  // not even a connect
  }

  FakeHttpServer http;
  int loginsWhenTheDownloadBegan = -1;
  int connectionsWhenTheDownloadBegan = -1;
};

TEST_F(TakeoverDuringTheDownload, AHeartbeatWhileTheOlderSessionIsOffline) {
  LogIn(-1, 0);
  // The last reconnect could not connect: offline, with no reconnect
  // running. The server then takes connections again, and drops every
  // login, as it did before.
  const int port = server->port();
  CurrentSession().connection.serverPort = 1;
  server->Play(server->NewScript().Close());
  ASSERT_TRUE(WaitPumpingUntil([] { return Count(kLogReconnectFailed) > 0; }, kDeadlineMs, 10)) << LogText();
  CurrentSession().connection.serverPort = port;
  server->CloseAfter(1);
  ClearLog();
  ReopenPageLogin();
  TakeOverWhile([] {
    OnPulseTimerTick();
    WaitPumping(3 * kRestMs);
  });
  ExpectTheNewSessionStays();
}

TEST_F(TakeoverDuringTheDownload, ADropOfTheOlderSession) {
  LogIn(-1, 0);
  // The browser window was opened again while the session was offline,
  // and a reconnect has brought it back since.
  G().pageLoginDone = 0;
  TakeOverWhile([this] {
    server->Play(server->NewScript().Close());
    WaitPumping(3 * kRestMs);
  });
  ExpectTheNewSessionStays();
}

// An older login from the page waits for a slow protocol download; a newer
// one, from a page naming another version for the same server id, logs in
// and sets up meanwhile. However the older download ends, it ends without
// a word: no line after the newer login's last, and the cache file keeps
// the newer login's description.
struct OlderDownload {
  const char* name;
  int status;
  const char* version;  // of the description served; none: bytes that do not inflate
};

class ReplacedDuringItsDownload : public Takeover, public ::testing::WithParamInterface<OlderDownload> {
 protected:
  FakeHttpServer http;
};

TEST_P(ReplacedDuringItsDownload, TheOlderLoginEndsWithoutAWord) {
  G().gameDatabase.gameDataBaseUrl = http.url("/db/");
  const std::string newer = ServedDescription("2014010101");
  http.SetResponse("/db/protocols/2014010101.txt", {200, newer});
  http.SetHandler("/db/protocols/2014020202.txt", [this](const FakeHttpServer::Request&) {
    takenOver = true;
    ReopenPageLogin();
    ReadLoginPageText(PageAtVersion(healthy->port(), "2014010101"));
    const OlderDownload& older = GetParam();
    return FakeHttpServer::Response{older.status,
                                    older.version ? ServedDescription(older.version) : std::string(20000, 'x')};
  });
  ReadLoginPageText(PageAtVersion(server->port(), "2014020202"));

  ExpectTheNewSessionStays();  // the newer login's line is the last one
  EXPECT_EQ(G().protocol.protocolVersion, "2014010101");
  EXPECT_EQ(ReadFile(ProtocolCachePath("12")), newer);
  EXPECT_EQ(server->connections(), 0);
  EXPECT_EQ(Count(kLogDownloadOk), 1) << LogText();
  for (const char* outcome : {kLogDownloadFailed, kLogDownloadUnparsable, kLogDownloadWrongVersion}) {
    EXPECT_EQ(Count(outcome), 0) << outcome << "\n" << LogText();
  }
}

INSTANTIATE_TEST_SUITE_P(HowTheOlderDownloadEnds, ReplacedDuringItsDownload,
                         ::testing::Values(OlderDownload{"WithItsDescription", 200, "2014020202"},
                                           OlderDownload{"NotFound", 404, "2014020202"},
                                           OlderDownload{"WithAnotherVersion", 200, "2014030303"},
                                           OlderDownload{"Unparsable", 200, nullptr}),
                         [](const ::testing::TestParamInfo<OlderDownload>& info) {
                           return std::string(info.param.name);
                         });

// Once the user has answered the close question with OK, nothing more goes
// out and no login or reconnect goes on, wherever the program waited: the
// waits end at once, and what comes after them stops. The test quits from
// inside the wait, as the main window's close does.
class QuitWhileWaiting : public Takeover {
 protected:
  void TearDown() override {
    QCoreApplication::instance()->removeEventFilter(&quitInTheRound_);
    Takeover::TearDown();
  }

  // Quits once quitNow() holds inside the program's waits, runs what, and
  // then lets the server read whatever was still sent.
  void QuitDuring(const std::function<bool()>& quitNow, const std::function<void()>& what) {
    QuitDuring(quitNow, what, [this] { Quit(); });
  }
  // The same, with the user's answer to the close question (which calls
  // Quit) given as then.
  void QuitDuring(const std::function<bool()>& quitNow, const std::function<void()>& what,
                  const std::function<void()>& then) {
    const Watch quit(quitNow, then);
    what();
    ASSERT_TRUE(IsQuitting()) << LogText();
    WaitForTheServer();
  }

  // WaitPumping ends at once once the program quits: the test's own loop
  // lets the server read whatever was still sent.
  void WaitForTheServer() {
    QEventLoop loop;
    QTimer::singleShot(3 * kRestMs, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(deadlinePassed);
  }

  // OK on the close question, in the round of events in which quitNow()
  // first holds: the next event the program sees after it (the end of the
  // wait's step, if nothing else) quits, before the wait can look at what
  // got through.
  void QuitInTheRoundOf(std::function<bool()> quitNow) {
    quitInTheRound_.quitNow = std::move(quitNow);
    quitInTheRound_.quit = [this] { Quit(); };
    QCoreApplication::instance()->installEventFilter(&quitInTheRound_);
  }

  // OK on the close question.
  void Quit() {
    requestsAtTheQuit = server->requests().size();
    connectionsAtTheQuit = server->connections();
    linesAtTheQuit = LogLineTexts();
    panesAtTheQuit = panes.Texts();
    BeginQuit();
  }

  void ExpectNothingAfterTheQuit() const {
    EXPECT_EQ(server->requests().size(), requestsAtTheQuit);
    EXPECT_EQ(server->connections(), connectionsAtTheQuit);
    EXPECT_EQ(LogLineTexts(), linesAtTheQuit) << LogText();
    EXPECT_EQ(panes.Texts(), panesAtTheQuit);
  }

  StatusPanes panes{kConnectionStatePane + 1};
  std::size_t requestsAtTheQuit = 0;
  int connectionsAtTheQuit = -1;
  std::vector<std::string> linesAtTheQuit, panesAtTheQuit;

 private:
  class QuitOnEvent : public QObject {
   public:
    std::function<bool()> quitNow;
    std::function<void()> quit;
    bool eventFilter(QObject*, QEvent*) override {
      if (quitNow && !IsQuitting() && quitNow()) std::exchange(quit, nullptr)();
      return false;
    }
  } quitInTheRound_;
};

// The login from the page quits at a wait of its own, the answer it waits
// for read before the quit or not at all: after the quit the login goes no
// further. It writes no line, reads no account settings (which would also
// register the account's boss key), redraws no panel and fills no list.
struct QuitMoment {
  const char* name;
  const char* module;
  const char* action;  // the request the login waits for at the quit
  const char* answer;
  bool answeredInsideTheCloseQuestion;  // else never answered
};

class QuitWhileTheLoginWaits : public QuitWhileWaiting, public ::testing::WithParamInterface<QuitMoment> {
 protected:
  void SetUp() override {
    QuitWhileWaiting::SetUp();
    AnswerWholeLogin(*server);
    server->On(GetParam().action);  // no answer unless the test gives it
    for (const char* step : {"LoadAccountSettings", "FillBagList", "FillWarehouseList"}) {
      RegisterPostLoginRequest(step,
                               [this, step](SessionContext&, std::optional<int32_t>) { stepsRun.push_back(step); });
    }
    SetPlayerPacketHook([this](SessionContext&) { ++redraws; });
  }

  // The close question opens while the login waits. The answer comes and
  // is read inside the box's own loop, and then the user clicks OK.
  void AnswerInsideTheCloseQuestionThenQuit() {
    const QuitMoment& moment = GetParam();
    QEventLoop box;
    QTimer::singleShot(kDeadlineMs, &box, &QEventLoop::quit);
    const std::size_t routedBefore = routed;
    const Watch ok([this, routedBefore] { return routed > routedBefore; },
                   [this, &box] {
                     QuitAndNote();
                     box.quit();
                   });
    server->Play(server->NewScript().Reply(moment.module, moment.action, moment.answer));
    box.exec();
  }

  void QuitAndNote() {
    stepsAtTheQuit = stepsRun;
    redrawsAtTheQuit = redraws;
    Quit();
  }

  std::vector<std::string> stepsRun, stepsAtTheQuit;
  int redraws = 0, redrawsAtTheQuit = -1;
  std::size_t routed = 0;  // replies to the awaited request routed so far
};

TEST_P(QuitWhileTheLoginWaits, GoesNoFurther) {
  const QuitMoment& moment = GetParam();
  // Counts the awaited replies as they reach the program's handler.
  const ReplyDispatcher* own = FindReplyDispatcher(moment.module);
  const ReplyDispatcher handler = own ? *own : ReplyDispatcher{};
  RegisterReplyDispatcher(
      moment.module, [this, handler, moment](SessionContext& session, const std::string& action, const Json& body) {
        if (handler) handler(session, action, body);
        if (action == moment.action) ++routed;
      });
  const std::function<void()> quit = [this, &moment] {
    if (moment.answeredInsideTheCloseQuestion) {
      AnswerInsideTheCloseQuestionThenQuit();
    } else {
      QuitAndNote();
    }
  };
  QuitDuring([this, &moment] { return !server->RequestsOf(moment.action).empty(); },
             [this] { ReadLoginPageText(GamePage(server->port())); }, quit);

  ExpectNothingAfterTheQuit();
  EXPECT_EQ(routed, moment.answeredInsideTheCloseQuestion ? 1u : 0u);
  EXPECT_EQ(stepsRun, stepsAtTheQuit);
  EXPECT_EQ(redraws, redrawsAtTheQuit);
  EXPECT_EQ(Count(kLogDataRead), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moments, QuitWhileTheLoginWaits, ::testing::Values(
    QuitMoment{"TheLoginsAnswerReadInsideTheCloseQuestion", "Mod_Player_Base", "login", "[0,12345,0,0,0,0,0]", true},
    QuitMoment{"TheSetUpsLastRequest", "Mod_Research_Base", "research_list", "[]", false},
    QuitMoment{"TheSetUpsLastAnswerReadInsideTheCloseQuestion", "Mod_Research_Base", "research_list", "[]", true}),
    [](const ::testing::TestParamInfo<QuitMoment>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(QuitWhileWaiting, TheLoginsAnswer) {
  server->On("login");  // no answer
  QuitDuring([this] { return Logins() == 1; }, [this] { ReadLoginPageText(GamePage(server->port())); });
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(QuitWhileWaiting, ARequestOfTheSetUp) {
  server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  // get_player_info is never answered.
  QuitDuring([this] { return !server->RequestsOf("get_player_info").empty(); },
             [this] { ReadLoginPageText(GamePage(server->port())); });
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(server->requests().size(), 3u);  // login, server_time, get_player_info
}

TEST_F(QuitWhileWaiting, TheProtocolDownload) {
  FakeHttpServer http;
  G().gameDatabase.gameDataBaseUrl = http.url("/db/");
  FakeHttpServer::Response never;
  never.stall = true;
  http.SetResponse("/db/protocols/2014010101.txt", never);
  QuitDuring([&http] { return http.RequestCount("/db/protocols/2014010101.txt") > 0; },
             [this] { ReadLoginPageText(PageAtVersion(server->port(), "2014010101")); });
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(server->connections(), 0);
}

// The connect gets through in the round of events that ends with the quit:
// the login says nothing of it and sends nothing.
TEST_F(QuitWhileWaiting, TheLoginsConnectGettingThrough) {
  QuitInTheRoundOf([] { return GameClientConnected(CurrentSession()); });
  ReadLoginPageText(GamePage(server->port()));
  ASSERT_TRUE(IsQuitting());
  WaitForTheServer();
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(QuitWhileWaiting, TheLoginsConnect) {
  QuitDuring([this] { return CurrentSession().connection.serverPort == stalled.port(); },
             [this] { ReadLoginPageText(GamePage(stalled.port())); });
  ExpectNothingAfterTheQuit();
}

TEST_F(QuitWhileWaiting, AReconnectsLogin) {
  LogIn(-1, 0);
  server->On("login");  // no answer from now on
  QuitDuring([this] { return Logins() >= 2 && CurrentSession().flags.reconnecting != 0; },
             [this] {
               server->Play(server->NewScript().Close());
               WaitPumpingUntil([] { return IsQuitting(); }, kDeadlineMs, 10);
             });
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(Logins(), 2);
}

TEST_F(QuitWhileWaiting, AReconnectsConnect) {
  LogIn(-1, 0);
  CurrentSession().connection.serverPort = stalled.port();
  QuitDuring([] { return CurrentSession().flags.reconnecting != 0; },
             [this] {
               server->Play(server->NewScript().Close());
               WaitPumpingUntil([] { return IsQuitting(); }, kDeadlineMs, 10);
             });
  ExpectNothingAfterTheQuit();
}

// A page read or a heartbeat in the round of events that ended with the
// quit starts no login and connects nowhere.
TEST_F(QuitWhileWaiting, NothingStartsInTheQuittingRound) {
  LogIn(-1, 0);
  CurrentSession().connection.gameClient->Close();  // offline
  int logins = 0;
  SetLoginRunner([&logins](SessionContext&) { ++logins; });
  QuitDuring([] { return true; },
             [] {
               WaitPumpingUntil([] { return IsQuitting(); }, kDeadlineMs, 10);
               ReopenPageLogin();
               ReadLoginPageText(GamePage(1));
               OnPulseTimerTick();
             });
  ExpectNothingAfterTheQuit();
  EXPECT_EQ(logins, 0);
}

}  // namespace
}  // namespace yz::test
