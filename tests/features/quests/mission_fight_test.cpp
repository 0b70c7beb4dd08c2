// Fighting a whole mission against the fake game server, with templates from
// the fake asset server, in virtual time.

#include "platform/files.h"
#include "platform/ini.h"
#include "quests_fixture.h"
#include "session/gamedb/game_database.h"

namespace yz::test {
namespace {

using MissionFight = QuestsTest;

// The actions passed to Sent in the first test, so that only these requests are compared and any
// other traffic to the fake server is left out.
const std::vector<std::string> kFightActions = {
    "enter_mission", "get_player_war_cd_time", "fight_monster", "rank_mission",
    "open_box",      "pickup_award",           "enter_town"};

// kTwoScenes holds monsters 501 to 504 over two scenes. Each fight is preceded by a cooldown
// query. After the last fight the closing requests follow in a fixed order: rank, box, award, then
// the return to town 1.
TEST_F(MissionFight, EveryMonsterInTemplateOrderThenTheClosingRequests) {
  AnswerMissions();
  http.SetResponse(TemplatePath(100), 200, kTwoScenes);
  const int64_t start = Now();
  EXPECT_EQ(FightMission(CurrentSession(), 100), 1);
  // Four fights with at least 2000 ms each give a lower bound of 8000 ms of virtual time.
  EXPECT_GE(Now() - start, 4 * 2000);  // a pause after every fight
  EXPECT_EQ(
      Sent(kFightActions),
      (std::vector<std::string>{"enter_mission [100]", "get_player_war_cd_time [13]", "fight_monster [501,0]",
                                "get_player_war_cd_time [13]", "fight_monster [502,0]", "get_player_war_cd_time [13]",
                                "fight_monster [503,0]", "get_player_war_cd_time [13]", "fight_monster [504,0]",
                                "rank_mission []", "open_box []", "pickup_award []", "enter_town [1]"}));
  // Only the first four log lines are pinned by position: entry, template fetch, first monster,
  // first victory. Later lines are checked only for presence.
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(lines.at(0), "[副本]进入副本成功:青石洞");
  EXPECT_EQ(lines.at(1), "[副本]获取副本怪物信息");
  EXPECT_EQ(lines.at(2), "[副本]打怪:山贼");
  EXPECT_EQ(lines.at(3), "[副本]战斗胜利");
  EXPECT_TRUE(Logged("[副本]打怪:头目"));
  EXPECT_TRUE(Logged("[副本]通关完成,经验+120;阅历+30;"));
  // The closing requests leave inMission at 0. The template stays on the run state, and both of
  // its scenes are still there.
  EXPECT_EQ(CurrentSession().runState.inMission, 0);
  EXPECT_EQ(CurrentSession().runState.currentMissionTemplate.Get("scenes").Size(), 2u);

  // The template is cached for the run: the second fight asks no asset.
  EXPECT_EQ(FightMission(CurrentSession(), 100), 1);
  // One request across both fights: the first fight's fetch is the only one.
  EXPECT_EQ(http.RequestCount(TemplatePath(100)), 1);
}

// Each malformed or empty template makes FightMission return 0 right after entering. Calling it
// twice per case shows that a bad template is neither kept nor reused.
TEST_F(MissionFight, NoTemplateMeansNoFightAndNothingCached) {
  AnswerMissions();
  struct Case {
    const char* name;
    FakeHttpServer::Response response;
  } cases[] = {
      {"an empty object", {200, "{}"}},
      {"not JSON", {200, "<html>oops</html>"}},
      {"an empty body", {200, ""}},
      {"no scenes", {200, R"({"scenes":[]})"}},
      {"a broken download", {200, R"({"scenes":[{"monsters":[]}]})", {}, 0, true}},
  };
  for (const Case& c : cases) {
    // Log and both request records are cleared per case, so the counts below cover only this
    // case's two calls.
    ClearLog();
    server->ClearRequests();
    http.ClearRequests();
    http.SetResponse(TemplatePath(100), c.response);
    for (int call = 1; call <= 2; ++call) {
      EXPECT_EQ(FightMission(CurrentSession(), 100), 0) << c.name;
    }
    // Fetched again on the second call: nothing was cached.
    EXPECT_EQ(http.RequestCount(TemplatePath(100)), 2) << c.name;
    // A missing template stops the mission after entry: no cooldown query, fight or closing
    // request is sent.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"enter_mission [100]", "enter_mission [100]"})) << c.name;
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[副本]进入副本成功:青石洞", "[副本]获取副本怪物信息",
                                                    "[副本]未获得副本怪物信息", "[副本]进入副本成功:青石洞",
                                                    "[副本]获取副本怪物信息", "[副本]未获得副本怪物信息"}))
        << c.name;
  }
  // Five cases of two calls each leave the game database's template cache empty.
  EXPECT_EQ(G().gameDatabase.missionTemplateCache.Size(), 0u);
}

// Entry is gated in order. With no power nothing happens at all. A failed entry stops before the
// template is fetched. Status 9 in the reply also refreshes the player.
TEST_F(MissionFight, WithoutPowerOrEntryNothingIsFought) {
  AnswerMissions();
  http.SetResponse(TemplatePath(100), 200, kOneMonster);
  CurrentSession().player.power = 0;
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(LogLines().empty());

  CurrentSession().player.power = 1;
  // Status 3, the first value of the reply, is a failed entry. Both the failure and the
  // mission-level message are logged.
  server->On("enter_mission").Reply("Mod_Mission_Base", "enter_mission", "[3,100,0,0,0,0,[],[]]");
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"enter_mission [100]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[副本]进入副本失败", "[副本]未能进入任务副本"}));
  // The template is fetched only after a successful entry.
  EXPECT_EQ(http.RequestCount(TemplatePath(100)), 0);

  // Too little power on the server's side: the player's values are asked
  // again.
  server->ClearRequests();
  // Status 9 makes the routine send get_player_info after the failed entry.
  server->On("enter_mission").Reply("Mod_Mission_Base", "enter_mission", "[9,100,0,0,0,0,[],[]]");
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"enter_mission [100]", "get_player_info []"}));
}

// Fight status 2 is a refusal. Monster 501 is tried four times, each after a cooldown query. The
// mission then ends without rank, box or award, and the player is sent to their own town.
TEST_F(MissionFight, AMonsterRefusedFourTimesSendsThePlayerBackToTown) {
  AnswerMissions();
  server->On("fight_monster").Reply("Mod_Mission_Base", "fight_monster", FightReply(2, kPlayerId));
  http.SetResponse(TemplatePath(100), 200, kTwoScenes);
  // Town 3 differs from the [1] sent after a completed mission, so the enter_town argument shows
  // the player's town is used on a refusal.
  CurrentSession().player.townId = 3;
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  EXPECT_EQ(
      Sent({"fight_monster", "get_player_war_cd_time", "rank_mission", "open_box", "pickup_award", "enter_town"}),
      (std::vector<std::string>{"get_player_war_cd_time [13]", "fight_monster [501,0]", "get_player_war_cd_time [13]",
                                "fight_monster [501,0]", "get_player_war_cd_time [13]", "fight_monster [501,0]",
                                "get_player_war_cd_time [13]", "fight_monster [501,0]", "enter_town [3]"}));
}

// A login during a refused fight's wait brings another account: its
// cooldown is not asked and its player not sent anywhere.
TEST_F(MissionFight, ALoginDuringARefusedFightsWaitEndsTheMission) {
  AnswerMissions();
  server->On("fight_monster").Reply("Mod_Mission_Base", "fight_monster", FightReply(2, kPlayerId));
  http.SetResponse(TemplatePath(100), 200, kTwoScenes);
  // A copy of the registered handler is captured by value, so the wrapper can still delegate after
  // it replaces the registration.
  const ReplyDispatcher original = *FindReplyDispatcher("Mod_Mission_Base");
  RegisterReplyDispatcher("Mod_Mission_Base",
                          [original](SessionContext& s, const std::string& action, const Json& body) {
                            // The real handler runs first so the refusal is recorded on the old
                            // session before the new one is installed.
                            original(s, action, body);
                            if (action == "fight_monster") InstallSession(SessionContext(CurrentSession()));
                          });
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  // Pumping after FightMission has returned shows no late request arrives from the abandoned
  // mission.
  Pump(200);
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"enter_mission [100]", "get_player_war_cd_time [13]", "fight_monster [501,0]"}));
}

// The second monster's id is "x", not a number. Monster 501 is fought, and then the mission ends
// as after a refusal: no rank_mission, straight to enter_town.
TEST_F(MissionFight, AMonsterTheTemplateCannotNameEndsTheMissionAsARefusal) {
  AnswerMissions();
  http.SetResponse(TemplatePath(100), 200,
                   R"({"scenes":[{"monsters":[{"id":501,"monster_id":9001},{"id":"x","monster_id":9002}]}]})");
  EXPECT_EQ(FightMission(CurrentSession(), 100), 0);
  EXPECT_EQ(Sent({"fight_monster", "rank_mission", "enter_town"}),
            (std::vector<std::string>{"fight_monster [501,0]", "enter_town [1]"}));
}

// The server reports a 30-second cooldown on every query. The routine waits five times and then
// fights anyway: six queries, then one fight.
TEST_F(MissionFight, ACooldownTheServerKeepsReportingIsWaitedFiveTimes) {
  AnswerMissions();
  server->On("get_player_war_cd_time").Reply("Mod_Player_Base", "get_player_war_cd_time", "[30]");
  http.SetResponse(TemplatePath(100), 200, kOneMonster);
  const int64_t start = Now();
  EXPECT_EQ(FightMission(CurrentSession(), 100), 1);
  const int64_t took = Now() - start;
  // Five waits of 30000 ms plus the 2000 ms pause after the fight give 152000 ms. The 5000 ms
  // margin below rules out a sixth wait.
  EXPECT_GE(took, 5 * 30000 + 2000);
  EXPECT_LT(took, 5 * 30000 + 2000 + 5000);
  EXPECT_EQ(Sent({"get_player_war_cd_time", "fight_monster"}),
            (std::vector<std::string>{"get_player_war_cd_time [13]", "get_player_war_cd_time [13]",
                                      "get_player_war_cd_time [13]", "get_player_war_cd_time [13]",
                                      "get_player_war_cd_time [13]", "get_player_war_cd_time [13]",
                                      "fight_monster [501,0]"}));
}

TEST_F(MissionFight, ACooldownBeyondWhat32BitMillisecondsHoldIsWaitedInFull) {
  secondClock.reset();  // millions of ticks would only slow the test down
  AnswerMissions();
  // 2,200,000 s is 2.2e9 ms, above the int32 maximum of 2,147,483,647. The wait must therefore be
  // kept in 64 bits to last in full.
  const int32_t seconds = 2'200'000;  // 2.2e9 ms
  server->Once("get_player_war_cd_time")
      .Reply("Mod_Player_Base", "get_player_war_cd_time", "[" + std::to_string(seconds) + "]");
  http.SetResponse(TemplatePath(100), 200, kOneMonster);
  const int64_t start = Now();
  EXPECT_EQ(FightMission(CurrentSession(), 100), 1);
  // Widening before multiplying keeps the test's own bound from overflowing.
  EXPECT_GE(Now() - start, int64_t{seconds} * 1000);
}

// Suppose the run's web-set ini gives a tree path and the login carries curVer and clientUrl. The
// template URL is then clientUrl, plus the tree path, plus "100.txt", and the default asset path
// is never asked.
TEST_F(MissionFight, TheClientsFileBaseServesTemplatesWhenThePageNamesAVersion) {
  AnswerMissions();
  WriteIniString(RunPath(kWebSetFile), kGameDataSection, kMissionTemplateTreePathKey, "tree/0123abcd/");
  LoginParameters& login = CurrentSession().connection.loginParams;
  login.curVer = "2013111701";
  login.clientUrl = http.url("/client/");
  http.SetResponse("/client/tree/0123abcd/100.txt", 200, kOneMonster);
  EXPECT_EQ(FightMission(CurrentSession(), 100), 1);
  EXPECT_EQ(http.RequestCount("/client/tree/0123abcd/100.txt"), 1);
  EXPECT_EQ(http.RequestCount(TemplatePath(100)), 0);
}

}  // namespace
}  // namespace yz::test
