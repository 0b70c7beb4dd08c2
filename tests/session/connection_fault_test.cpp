// The login and the post-login set-up against a game server that misbehaves
// at each of its requests in turn, in virtual time: the connection closed,
// every reply cut at every byte and merged with the packet after it,
// silence, a length no packet may have and a zlib bomb. Whatever happens,
// nothing crashes, no wait outlives its budget, the account's settings file
// stays whole, and the status bar, the player id, the client and the log's
// last connection line tell the same story.

#include <zlib.h>

#include <QObject>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "engine/registration.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "session/login/login_page.h"
#include "session/main_surface.h"
#include "support/status_panes.h"

namespace yz::test {
namespace {

// The requests of a login and its set-up, in the order they are sent.
const char* const kSetUpActions[] = {"login",         "server_time",  "get_player_info", "get_game_assistant_info",
                                     "get_role_list", "research_list"};

// The lines that tell what became of the connection.
const char* const kConnectionLines[] = {
    kLogConnectServerOk, kLogConnectServerFailed, kLogLoginOk,          kLogLoginFailed,
    kLogDataRead,        kLogDisconnected,        kLogReconnectOk,      kLogReconnectFailed,
    kLogReloginOk,       kLogReloginFailed,       kLogConnectPortFailed};

// Longest a whole login may take here: the login's own budget, a
// reconnect's rest, a second login and every set-up request's budget with
// its second of grace, with room to spare.
constexpr int64_t kLoginBudgetMs = 2 * (kLoginBudgetSeconds * 1000) + Timing{}.reconnectRestMs + 6 * 4000 + 10000;

class ConnectionFaults : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterLogin();
    RegisterEngine();
    panes.emplace(kConnectionStatePane + 1);
    StartSecondClock();
  }

  void TearDown() override {
    panes.reset();
    GameConnectionTest::TearDown();
  }

  static std::string ModuleOf(const Json& source, const std::string& action) {
    std::string found;
    source.Get("Object").ForEachMember([&](std::string_view module, const Json& entry) {
      if (found.empty() && entry.Get("Object").Has(action)) found = std::string(module);
    });
    return found;
  }

  // Values for a response list: ones, short texts and one record per list.
  static std::string ValuesFor(const Json& types) {
    std::string text = "[";
    for (std::size_t i = 0; i < types.Size(); ++i) {
      if (i > 0) text += ",";
      const Json type = types.At(i);
      if (type.IsArray()) {
        text += "[" + ValuesFor(type) + "]";
      } else {
        text += type.AsString() == "StringUtil" ? "\"x\"" : "1";
      }
    }
    return text + "]";
  }

  // The reply to an action as the server writes it, after its length field
  // was counted: a login lets the player in.
  std::string ReplyPacket(const std::string& action) const {
    const std::string module = ModuleOf(description, action);
    if (action == "login") {
      return server->Packet(module, action, "[0," + std::to_string(kPlayerId) + ",0,0,0,0,0]");
    }
    const Json types = description.Get("Object").Get(module).Get("Object").Get(action).Get("response");
    return server->Packet(module, action, ValuesFor(types));
  }

  // Every request of the set-up is answered.
  void AnswerAll() {
    for (const char* action : kSetUpActions) server->On(action).Raw(ReplyPacket(action));
  }

  struct Run {
    int64_t ms = 0;
  };

  // One login from the page, from a blank start.
  Run LogInFromPage() {
    ClearLog();
    G().pageLoginDone = 0;
    const int64_t start = Now();
    ReadLoginPageText(Page());
    Run run;
    run.ms = Now() - start;
    return run;
  }

  // Lets the reconnect policy and anything queued run out.
  void Settle() { Pump(Timing{}.reconnectRestMs + 2000); }

  // What the user sees and what the program holds agree.
  void ExpectAgreement(const std::string& what) {
    SCOPED_TRACE(what);
    const SessionContext& session = CurrentSession();
    const bool connected = GameClientConnected(session);
    const std::string pane = MainStatusPane(kConnectionStatePane);
    std::string last;
    for (const std::string& line : LogLines()) {
      if (std::find(std::begin(kConnectionLines), std::end(kConnectionLines), line) != std::end(kConnectionLines)) {
        last = line;
      }
    }
    if (connected && session.player.playerId > 0) {
      EXPECT_EQ(pane, kOnLine) << LogText();
      EXPECT_TRUE(last == kLogDataRead || last == kLogReloginOk || last == kLogLoginOk) << last;
    } else {
      EXPECT_NE(last, kLogDataRead) << LogText();
      EXPECT_NE(last, kLogReloginOk) << LogText();
    }
    if (pane == kOffLine) {
      EXPECT_FALSE(connected);
      EXPECT_EQ(last, kLogDisconnected);
    }
    if (last == kLogLoginFailed) {
      EXPECT_EQ(session.player.playerId, 0);
      EXPECT_FALSE(session.connection.gameClient);
    }
    if (last == kLogDataRead) {
      EXPECT_GT(session.player.playerId, 0);
    }
  }

  // A clean login leaves the account's settings file as it is to be.
  std::string BaselineSettings() {
    AnswerAll();
    LogInFromPage();
    EXPECT_TRUE(Logged(kLogDataRead)) << LogText();
    ExpectAgreement("a clean login");
    server.reset();
    return ReadWholeFile(SettingsPath()).value_or("");
  }

  std::string SettingsPath() const { return RunPath("Setting/JB_12_hero.ini"); }

  // One fault at one step: the server is fresh, every other request is
  // answered and fault scripts the one at the step.
  void RunFault(const std::string& what, const std::string& settings,
                const std::function<void(const std::string& action)>& fault, const std::string& action,
                bool settle = true) {
    SCOPED_TRACE(what + " at " + action);
    server = std::make_unique<FakeGameServer>(description, &pump);
    AnswerAll();
    fault(action);
    const Run run = LogInFromPage();
    EXPECT_LE(run.ms, kLoginBudgetMs) << LogText();
    if (settle) Settle();
    ExpectAgreement(what + " at " + action);
    EXPECT_EQ(ReadWholeFile(SettingsPath()).value_or(""), settings) << "the settings file is whole";
    server.reset();
    Pump(100);
  }

  std::optional<StatusPanes> panes;
};

TEST_F(ConnectionFaults, TheConnectionClosedAfterEachRequest) {
  const std::string settings = BaselineSettings();
  for (const char* action : kSetUpActions) {
    RunFault(
        "closed", settings, [this](const std::string& a) { server->Once(a).Close(); }, action);
    // The default rules reconnect: the session is back, logged in.
    EXPECT_TRUE(Logged(kLogReconnectOk)) << action << "\n" << LogText();
  }
}

TEST_F(ConnectionFaults, SilenceAtEachStepEndsByTheBudget) {
  const std::string settings = BaselineSettings();
  for (const char* action : kSetUpActions) {
    RunFault(
        "silence", settings, [this](const std::string& a) { server->On(a).After(1); }, action);
    if (std::string(action) == "login") {
      EXPECT_TRUE(Logged(kLogLoginFailed));
    } else {
      EXPECT_TRUE(Logged(kLogDataRead)) << action;
    }
  }
}

TEST_F(ConnectionFaults, AHostileLengthDropsTheConnectionAndTheDefaultRulesReconnect) {
  const std::string settings = BaselineSettings();
  for (const char* action : kSetUpActions) {
    RunFault(
        "a length of 2 GiB", settings,
        [this](const std::string& a) {
          server->Once(a).Raw(
              "\x7f\xff\xff\xff"
              "junk");
        },
        action);
    EXPECT_TRUE(Logged("[系统]收到长度为2147483647的数据包，断开连接")) << action;
  }
}

TEST_F(ConnectionFaults, AZlibBombIsDroppedAsIfUnanswered) {
  const std::string settings = BaselineSettings();
  // 72 MiB of zeros: more than any packet may inflate to.
  std::string zeros(std::size_t{72} << 20, '\0');
  uLongf size = compressBound(static_cast<uLong>(zeros.size()));
  std::string bomb(size, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(bomb.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
                      static_cast<uLong>(zeros.size()), 9),
            Z_OK);
  bomb.resize(size);
  zeros = std::string();
  const std::string framed = std::string{static_cast<char>(bomb.size() >> 24), static_cast<char>(bomb.size() >> 16),
                                         static_cast<char>(bomb.size() >> 8), static_cast<char>(bomb.size())} +
                             bomb;
  for (const char* action : {"login", "get_player_info", "research_list"}) {
    RunFault(
        "a zlib bomb", settings, [&](const std::string& a) { server->Once(a).Raw(framed); }, action);
    EXPECT_TRUE(Logged(std::string(action) == "login" ? kLogLoginFailed : kLogDataRead)) << action;
  }
}

TEST_F(ConnectionFaults, EveryReplyCutAtEveryByteAndMergedWithTheNextPacketStillLogsIn) {
  // A chat message follows each reply in the same stream.
  const std::string chat = server->Packet("Mod_Chat_Base", "chat_with_world", "[\"hi\"]");
  std::vector<std::string> streams;
  for (const char* action : kSetUpActions) streams.push_back(ReplyPacket(action) + chat);
  const std::string settings = BaselineSettings();
  for (std::size_t step = 0; step < streams.size(); ++step) {
    const std::string& stream = streams[step];
    const std::string action = kSetUpActions[step];
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
      RunFault(
          "cut at " + std::to_string(cut), settings, [&](const std::string& a) { server->On(a).Split(stream, {cut}); },
          action, false);
      EXPECT_TRUE(Logged(kLogDataRead)) << action << " cut at " << cut;
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace yz::test
