// Whole logins from the game page's text through the fake game server, in
// virtual time: the protocol description of the page's version, the session
// replacement, success with the post-login requests in their order, and each
// way a login fails.

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "engine/registration.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/login/login_page.h"
#include "support/fake_http_server.h"

namespace yz::test {
namespace {

// The feature modules' first requests as the login runs them, with the
// awaited action of the request sent last before each.
struct StepRun {
  std::string name;
  std::optional<int32_t> argument;
  std::string after;
  bool operator==(const StepRun&) const = default;
};

const char* const kFeatureSteps[] = {
    "RequestFarmGetFarmlandinfoList",
    "RequestFarmBuyCoinTreeCountInfo",
    "RequestFarmXianlingTreeCountInfo",
    "RequestFarmGetPlayerRoleinfoList",
    "RequestItemGetPlayerPackItemList",
    "RequestItemGetPlayerWarehouseGrids",
    "RequestQuestListPlayerQuest",
    "RequestTravelEventGetActivityInfo",
    "RequestWorldBossGetWorldBossList",
    "RequestHeroesWarGetHeroesOpenTime",
    "RequestSuperDeploySuperDeployList",
    "FillBagList",
    "FillWarehouseList",
};

class GameLogin : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterLogin();
    RegisterEngine();
    for (const char* name : kFeatureSteps) {
      RegisterPostLoginRequest(name, [this, name](SessionContext& session, std::optional<int32_t> argument) {
        steps.push_back({name, argument, session.connection.pendingAction});
      });
    }
    server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
    server->On("research_list").Reply("Mod_Research_Base", "research_list", "[]");
    G().pageLoginDone = 0;
    // Unanswered requests end by their budgets, counted by the one-second
    // clock once the player is in.
    StartSecondClock();
  }

  std::vector<std::string> RequestedActions() const {
    std::vector<std::string> actions;
    for (const FakeGameServer::Request& request : server->requests()) actions.push_back(request.action);
    return actions;
  }

  // A page of client version 2014010101, and the game-data server's file
  // of that version's description, as large as a real one: shorter
  // answers are taken for error pages.
  std::string PageOfTheNewerVersion() const {
    std::string page = Page();
    return page.replace(page.find("cur_ver=2013111701"), 18, "cur_ver=2014010101");
  }
  static std::string NewerDescription() { return ServedDescription("2014010101"); }

  std::vector<StepRun> steps;
};

TEST_F(GameLogin, ASuccessfulLoginSetsUpTheSessionAndAsksEveryModuleInOrder) {
  AnswerLogin();
  const uint64_t generation = G().sessionGeneration;
  ReadLoginPageText(Page());

  const SessionContext& session = CurrentSession();
  ASSERT_TRUE(session.connection.gameClient) << LogText();
  EXPECT_GT(G().sessionGeneration, generation);
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.serverId, "12");
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_EQ(session.connection.gameClient->Tag(), "hero");
  EXPECT_TRUE(session.bagItems.empty());  // cleared, and no feature filled it
  EXPECT_EQ(session.settings.iniPath, RunPath("Setting/JB_12_hero.ini"));
  EXPECT_EQ(session.settings.reconnectLimit, -1);        // the file's defaults were read
  EXPECT_GE(session.connection.serverTime, 1384852736);  // and ticking since
  EXPECT_EQ(G().pageLoginDone, 1);

  // The server reads what was sent as real time lets it.
  EXPECT_TRUE(WaitPumpingUntil([&] { return server->requests().size() >= 6; }, 2000, 10));
  EXPECT_EQ(RequestedActions(), (std::vector<std::string>{"login", "server_time", "get_player_info",
                                                          "get_game_assistant_info", "get_role_list", "research_list"}))
      << LogText();
  ASSERT_EQ(server->RequestsOf("research_list").size(), 1u);
  EXPECT_EQ(server->RequestsOf("get_role_list")[0].values.ToText(), "[" + std::to_string(kPlayerId) + "]");
  EXPECT_EQ(server->RequestsOf("research_list")[0].values.ToText(), "[0]");
  const std::string roles = "get_role_list";
  const std::string research = "research_list";
  const std::vector<StepRun> expected = {
      {"RequestFarmGetFarmlandinfoList", {}, roles},
      {"RequestFarmBuyCoinTreeCountInfo", {}, roles},
      {"RequestFarmXianlingTreeCountInfo", {}, roles},
      {"RequestFarmGetPlayerRoleinfoList", {}, roles},
      {"RequestItemGetPlayerPackItemList", {}, research},
      {"RequestItemGetPlayerWarehouseGrids", {}, research},
      {"RequestQuestListPlayerQuest", {}, research},
      {"RequestTravelEventGetActivityInfo", {}, research},
      {"RequestWorldBossGetWorldBossList", {}, research},
      {"RequestWorldBossGetWorldBossList", 1, research},
      {"RequestHeroesWarGetHeroesOpenTime", {}, research},
      {"RequestSuperDeploySuperDeployList", {}, research},
      {"FillBagList", {}, research},
      {"FillWarehouseList", {}, research},
  };
  EXPECT_EQ(steps, expected);

  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{kLogConnectServerOk, kLogLoginOk, kLogSettingsRead, kLogReadingData}));
  EXPECT_EQ(lines.back(), kLogDataRead);
}

TEST_F(GameLogin, EachFailureLeavesABlankSessionWithItsLogLines) {
  struct Case {
    const char* name;
    std::function<std::string()> page;  // scripts the server and gives the page
    std::vector<std::string> log;
    int64_t atLeastMs;
  };
  const std::vector<Case> cases = {
      {"the server refuses the connection",
       [this] {
         const std::string page = Page();
         server.reset();
         return page;
       },
       {kLogConnectPortFailed, kLogConnectServerFailed},
       0},
      {"the login is rejected",
       [this] {
         AnswerLogin(4);
         return Page();
       },
       {kLogConnectServerOk, "[登陆]登陆失败，帐号被限制登陆", kLogLoginFailed},
       0},
      {"the login is never answered", [this] { return Page(); }, {kLogConnectServerOk, kLogLoginFailed}, 15000},
      {"the login is refused and the connection closed",
       [this] {
         server->On("login").Reply("Mod_Player_Base", "login", "[4,0,0,0,0,0,0]").Close();
         return Page();
       },
       {kLogConnectServerOk, "[登陆]登陆失败，帐号被限制登陆", kLogDisconnected, kLogLoginFailed},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!server) server = std::make_unique<FakeGameServer>(description, &pump);
    ClearLog();
    G().pageLoginDone = 0;
    const std::string page = c.page();
    const int64_t start = Now();
    ReadLoginPageText(page);
    EXPECT_GE(Now() - start, c.atLeastMs);
    EXPECT_EQ(LogLines(), c.log);
    const SessionContext& session = CurrentSession();
    EXPECT_EQ(session.player.playerId, 0);
    EXPECT_TRUE(session.connection.serverIp.empty());
    EXPECT_FALSE(session.connection.gameClient);
    EXPECT_EQ(session.bagItems.size(), 1u);  // blank: one zeroed element
    EXPECT_TRUE(steps.empty());
    if (server) {
      EXPECT_TRUE(WaitPumpingUntil([&] { return !server->Connected(); }, 1000, 10));
      const int connections = server->connections();
      WaitPumping(20000);  // nothing tries again
      EXPECT_EQ(server->connections(), connections);
    }
    EXPECT_EQ(LogLines(), c.log);
    server.reset();
  }
}

TEST_F(GameLogin, AServerThatClosesRightAfterLettingThePlayerInIsReconnectedTenSecondsLater) {
  server->Once("login").Reply("Mod_Player_Base", "login", "[0," + std::to_string(kPlayerId) + ",0,0,0,0,0]").Close();
  AnswerLogin();
  // When each line first appeared, in virtual ms.
  std::map<std::string, int64_t> firstSeen;
  VirtualTimer watch(pump, 1, [&] {
    for (const std::string& line : LogLines()) firstSeen.emplace(line, Now());
  });
  ReadLoginPageText(Page());

  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_EQ(server->RequestsOf("login").size(), 2u);
  ASSERT_TRUE(firstSeen.count(kLogDisconnected) && firstSeen.count(kLogReconnectOk)) << LogText();
  const int64_t rest = firstSeen[kLogReconnectOk] - firstSeen[kLogDisconnected];
  EXPECT_GE(rest, 10000);
  EXPECT_LE(rest, 10200);
  // Success is told once the connection is back, and the set-up runs on it.
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + 5),
      (std::vector<std::string>{kLogConnectServerOk, kLogDisconnected, kLogReconnectOk, kLogReloginOk, kLogLoginOk}))
      << LogText();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogLoginOk), 1);
  EXPECT_EQ(lines.back(), kLogDataRead);
  EXPECT_EQ(steps.size(), std::size(kFeatureSteps) + 1);  // every step, the second world-boss list included
}

TEST_F(GameLogin, ALoginDroppedUnansweredAgainAndAgainIsTriedEveryTenSecondsUntilOneStays) {
  for (int i = 0; i < 3; ++i) server->Once("login").Close();
  AnswerLogin();
  // When each connection came, in virtual ms.
  std::vector<int64_t> connectedAt;
  VirtualTimer watch(pump, 1, [&] {
    while (static_cast<int>(connectedAt.size()) < server->connections()) connectedAt.push_back(Now());
  });
  ReadLoginPageText(Page());

  EXPECT_EQ(server->RequestsOf("login").size(), 4u);
  ASSERT_EQ(connectedAt.size(), 4u) << LogText();
  for (std::size_t i = 1; i < connectedAt.size(); ++i) {
    EXPECT_GE(connectedAt[i] - connectedAt[i - 1], 10000) << i;
    EXPECT_LE(connectedAt[i] - connectedAt[i - 1], 10300) << i;
  }
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogReconnectOk), 3) << LogText();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogReloginFailed), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogLoginFailed), 0);
  EXPECT_EQ(lines.back(), kLogDataRead);
  EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
}

TEST_F(GameLogin, AConnectionLostForGoodDuringTheSetUpEndsTheLoginUnfinished) {
  AnswerLogin();
  // The account's settings switch reconnecting off.
  WriteFile(RunPath("Setting/JB_12_hero.ini"), "[基本设置]\r\n自动重连=假\r\n");
  RegisterPostLoginRequest("RequestFarmGetFarmlandinfoList", [this](SessionContext&, std::optional<int32_t>) {
    server->Play(server->NewScript().Close());
    WaitPumpingUntil([] { return !GameSessionOnline(CurrentSession()); }, 2000, 10);
  });
  ReadLoginPageText(Page());
  EXPECT_TRUE(steps.empty());  // nothing more was asked over the closed connection
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogDataRead), 0) << LogText();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLogLoginFailed);
  EXPECT_EQ(CurrentSession().player.playerId, 0);
  EXPECT_TRUE(CurrentSession().connection.serverIp.empty());
}

TEST_F(GameLogin, ASessionReplacedDuringTheSetUpIsNotReportedAsRead) {
  AnswerLogin();
  RegisterPostLoginRequest("RequestQuestListPlayerQuest", [](SessionContext&, std::optional<int32_t>) {
    SessionContext other;
    other.connection.loginParams.playerName = "other";
    InstallSession(other);
  });
  ReadLoginPageText(Page());
  EXPECT_EQ(CurrentSession().connection.loginParams.playerName, "other");
  EXPECT_FALSE(Logged(kLogDataRead)) << LogText();
  EXPECT_FALSE(Logged(kLogLoginFailed));
  EXPECT_EQ(steps.back().name, "RequestItemGetPlayerWarehouseGrids");  // nothing after the replacement
}

TEST_F(GameLogin, TheNewSessionClosesTheClientOfTheOneItReplaces) {
  LogIn();
  const std::shared_ptr<TcpClient> earlier = CurrentSession().connection.gameClient;
  CurrentSession().settings.autoReconnect = true;
  ClearLog();
  ReadLoginPageText(Page());
  EXPECT_NE(CurrentSession().connection.gameClient, earlier);
  EXPECT_FALSE(earlier->IsConnected());
  EXPECT_EQ(server->connections(), 2);
  WaitPumping(11000);
  EXPECT_FALSE(Logged(kLogDisconnected));  // the old client's close is not ours
  EXPECT_EQ(CurrentSession().connection.connectionState, kOnLine);
}

TEST_F(GameLogin, AProtocolOfAnotherVersionComesFromTheCacheOrTheGameDataServer) {
  FakeHttpServer http;
  G().gameDatabase.gameDataBaseUrl = http.url("/db/");
  const std::string compressed = NewerDescription();
  ASSERT_GE(compressed.size(), 10000u);
  http.SetResponse("/db/protocols/2014010101.txt", 200, compressed);
  const std::string page = PageOfTheNewerVersion();

  AnswerLogin();
  ReadLoginPageText(page);
  EXPECT_EQ(G().protocol.protocolVersion, "2014010101");
  EXPECT_EQ(LogLines().front(), kLogDownloadOk);
  EXPECT_EQ(ReadWholeFile(RunPath("Setting/PTL_12")).value_or(""), compressed);
  EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
  EXPECT_EQ(http.requests().size(), 1u);

  // Later logins of the same version fetch nothing; another server's
  // cache of that version is taken without a download.
  InstallProtocolDescription(description, true);
  WriteFile(RunPath("Setting/PTL_13"), compressed);
  std::string otherServer = page;
  otherServer.replace(otherServer.find("server_id=12"), 12, "server_id=13");
  ClearLog();
  G().pageLoginDone = 0;
  ReadLoginPageText(otherServer);
  EXPECT_EQ(G().protocol.protocolVersion, "2014010101");
  EXPECT_EQ(LogLines().front(), kLogConnectServerOk);
  EXPECT_EQ(http.requests().size(), 1u);
}

// The user opens another game page while the first login still downloads
// its protocol description: the newer login owns the session, and the
// older one, when its download ends, neither installs what it fetched nor
// takes the session back.
TEST_F(GameLogin, ALoginFromThePageDuringAnotherOnesDownloadOwnsTheSession) {
  FakeHttpServer http;
  G().gameDatabase.gameDataBaseUrl = http.url("/db/");
  std::string second = Page();
  second.replace(second.find("player_name=hero"), 16, "player_name=zed");
  http.SetHandler("/db/protocols/2014010101.txt", [&](const FakeHttpServer::Request&) {
    // The browser window opened again on a session not logged in, and its
    // page completes while the download runs.
    ReopenPageLogin();
    ReadLoginPageText(second);
    return FakeHttpServer::Response{200, NewerDescription()};
  });

  AnswerLogin();
  ReadLoginPageText(PageOfTheNewerVersion());
  EXPECT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(CurrentSession().connection.loginParams.playerName, "zed");
  EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
  EXPECT_EQ(G().protocol.protocolVersion, "2013111701");  // the second page's version
  EXPECT_EQ(server->RequestsOf("login").size(), 1u);
  EXPECT_EQ(server->connections(), 1);
  // The older download's own outcome is still told; its login is not.
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogDataRead), 1) << LogText();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogLoginOk), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kLogLoginFailed), 0);
}

TEST_F(GameLogin, AFailedProtocolFetchKeepsTheInstalledOneAndTheLoginGoesOn) {
  std::string page = Page();
  page.replace(page.find("cur_ver=2013111701"), 18, "cur_ver=2099010101");
  AnswerLogin();
  ReadLoginPageText(page);  // no game-data server is configured
  EXPECT_EQ(G().protocol.protocolVersion, "2013111701");
  EXPECT_EQ(LogLines().front(), kLogDownloadFailed);
  EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
}

// Pages are read until one gives a whole set of parameters; a page without
// the address key in small letters, or with half a set (an address and no
// player, a player and no address, an address that is no server), starts
// nothing and leaves later pages to be read.
TEST_F(GameLogin, PagesAreReadUntilOneGivesWholeParameters) {
  std::vector<std::string> players;
  SetLoginRunner([&players](SessionContext& parsed) { players.push_back(parsed.connection.loginParams.playerName); });
  const std::string halves[] = {
      // The address key only in capitals: no game page.
      R"(<i v="&IP=1.2.3.4"></i><i v="&port=8001"></i><i v="&player_name=x"></i><i v="&hash_code=h"></i>)",
      R"(<i v="&ip=1.2.3.4"></i><i v="&port=8001"></i>)",
      R"(<i v="&ip="></i><i v="&port=8001"></i><i v="&player_name=x"></i><i v="&hash_code=h"></i>)",
      R"(<i v="&ip=1.2.3.4/x"></i><i v="&port=8001"></i><i v="&player_name=x"></i><i v="&hash_code=h"></i>)",
  };
  for (const std::string& half : halves) {
    EXPECT_FALSE(ReadLoginPageText(half)) << half;
    EXPECT_EQ(G().pageLoginDone, 0) << half;
  }
  EXPECT_TRUE(players.empty());
  EXPECT_TRUE(ReadLoginPageText(Page()));
  EXPECT_EQ(players, std::vector<std::string>{"hero"});
  EXPECT_EQ(G().pageLoginDone, 1);
  // Once a login began, nothing more is read.
  EXPECT_TRUE(ReadLoginPageText(Page()));
  EXPECT_EQ(players.size(), 1u);
}

TEST_F(GameLogin, APageThatCompletesDuringTheLoginStartsNoSecondOne) {
  AnswerLogin();
  std::string other = Page();
  other.replace(other.find("player_name=hero"), 16, "player_name=zed");
  VirtualTimer laterPage(pump, 50, [&other] { ReadLoginPageText(other); });
  ReadLoginPageText(Page());
  EXPECT_EQ(server->RequestsOf("login").size(), 1u);
  EXPECT_EQ(CurrentSession().connection.loginParams.playerName, "hero");
  EXPECT_GT(laterPage.ticks(), 0);
}

TEST_F(GameLogin, TheSettingsFileIsNamedAfterServerAndPlayerInsideTheSettingFolder) {
  struct Case {
    const char* serverId;
    const char* player;
    const char* file;
  } cases[] = {
      {"12", "A", "Setting/JB_12_A.ini"}, {"12", "a/b", "Setting/JB_12_a_b.ini"}, {"..", "x", "Setting/JB___x.ini"}};
  for (const Case& c : cases) {
    SessionContext session;
    session.settings.iniPath = "/elsewhere.ini";
    session.connection.serverId = c.serverId;
    session.connection.loginParams.playerName = c.player;
    ASSERT_TRUE(RunPostLoginRequest("LoadAccountSettings", session));
    EXPECT_EQ(session.settings.iniPath, RunPath(c.file)) << c.player;
  }
}

TEST(LoginSession, ReplacingCopiesTextsAndListsAndSharesJsonAndTheClient) {
  AllocateGlobals();
  SessionContext source;
  source.connection.loginParams.playerName = "hero";
  source.roles.assign(1, RoleRecord{});
  source.roles[0].roleName = "B";
  source.runState.liveFormation = Json::Object();
  source.connection.gameClient = MakeSharedTcpClient();
  const uint64_t generation = G().sessionGeneration;
  ReplaceSessionContext(source);
  source.connection.loginParams.playerName = "changed";
  source.roles[0].roleName = "changed";
  const SessionContext& current = CurrentSession();
  EXPECT_EQ(G().sessionGeneration, generation + 1);
  EXPECT_EQ(current.connection.loginParams.playerName, "hero");
  EXPECT_EQ(current.roles[0].roleName, "B");
  EXPECT_EQ(current.runState.liveFormation.Raw(), source.runState.liveFormation.Raw());
  EXPECT_EQ(current.connection.gameClient, source.connection.gameClient);
  AllocateGlobals();
}

TEST(LoginSession, RolesSortByLevelStably) {
  const auto role = [](int32_t id, const char* name, int32_t level) {
    RoleRecord record;
    record.roleId = id;
    record.roleName = name;
    record.level = level;
    return record;
  };
  const std::vector<RoleRecord> roles = {role(1, "A", 30), role(2, "B", 50), role(3, "C", 50), role(4, "D", 40)};
  const auto names = [](const std::vector<RoleRecord>& list) {
    std::string out;
    for (const RoleRecord& entry : list) out += entry.roleName;
    return out;
  };
  std::vector<RoleRecord> sorted = roles;
  SortRolesByLevel(sorted, true);
  EXPECT_EQ(names(sorted), "BCDA");
  sorted = roles;
  SortRolesByLevel(sorted, false);
  EXPECT_EQ(names(sorted), "ADBC");
  std::vector<RoleRecord> none;
  SortRolesByLevel(none, true);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace yz::test
