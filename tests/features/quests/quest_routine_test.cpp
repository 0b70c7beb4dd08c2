// The quest routine against the fake game server: what it accepts, hands in,
// invites and fights, and when it runs another round.

#include <functional>

#include "quests_fixture.h"
#include "session/registry.h"

namespace yz::test {
namespace {

// The fixture defines eight quests, turns on main quests, and serves one-monster templates for
// missions 100, 101 and 200. By default no quest is offered, accepts succeed, and hand-ins are
// refused with status 5.
class QuestRoutine : public QuestsTest {
 protected:
  void SetUp() override {
    QuestsTest::SetUp();
    std::string quests = "{";
    for (const auto& [id, row] : std::vector<std::pair<int, std::string>>{
             {21, QuestRow(1, 1, "孙小圣来了", 1, 100)},
             {224, QuestRow(1, 1, "苏殷殷来了", 1, 100)},
             {30, QuestRow(1, 1, "伙伴三十", 1, 100)},
             {40, QuestRow(1, 31, "主线四十", 0, 100)},
             {41, QuestRow(2, 1, "支线四一", 0, 101)},
             {42, QuestRow(4, 1, "精英四二", 0, 200)},
             {50, QuestRow(1, 1, "主线五十", 0, 100)},
             {51, QuestRow(1, 1, "主线五一", 0, 100)},
         }) {
      // A comma goes before every entry but the first; the text holds more than "{" once one entry
      // is written.
      quests += (quests.size() > 1 ? ",\"" : "\"") + std::to_string(id) + "\":" + row;
    }
    SetGameTable("Quests", quests + "}");
    CurrentSession().settings.autoMainQuests = true;
    AnswerMissions();
    http.SetResponse(TemplatePath(100), 200, kOneMonster);
    http.SetResponse(TemplatePath(101), 200, kOneMonster);
    http.SetResponse(TemplatePath(200), 200, kOneMonster);
    Offer("[[]]");
    server->On("accept_quest").Reply("Mod_Quest_Base", "accept_quest", "[2]");
    server->On("get_sections").Reply("Mod_Mission_Base", "get_sections", "[[[100,1,0,0],[101,1,0,0]]]");
    // A refused hand-in ends the routine after one round, so tests that want another round
    // override it with Once.
    server->On("complete_quest").Reply("Mod_Quest_Base", "complete_quest", "[5,0,0,0,0,0,0]");
  }

  void Offer(const std::string& list) {
    server->On("can_receive_quest").Reply("Mod_Quest_Base", "can_receive_quest", list);
  }
  // The quest list of the first round; later rounds find no quests.
  void HoldOnce(const std::string& list) {
    server->Once("list_player_quest").Reply("Mod_Quest_Base", "list_player_quest", list);
    server->On("list_player_quest").Reply("Mod_Quest_Base", "list_player_quest", "[[]]");
  }
  void Hold(const std::string& list) {
    server->On("list_player_quest").Reply("Mod_Quest_Base", "list_player_quest", list);
  }
  // Builds an npc_info reply of state 1 and goal 7 for monster 9001 with 5 required. A killed
  // count of "5" finishes the quest, and "0" leaves it unfinished.
  void Kills(const std::string& questId, const std::string& killed) {
    server->On("npc_info_by_questid")
        .Reply("Mod_Quest_Base", "npc_info_by_questid", "[" + questId + ",1,7,[[9001," + killed + ",5]]]");
  }
};

// Each case blocks the routine before its first request: main quests off with only the daily
// option set, a busy session, or auto-play stopped.
TEST_F(QuestRoutine, NothingIsSentWithoutAnOptionWhileBusyOrStopped) {
  Hold("[[[50,2]]]");
  struct Case {
    const char* name;
    bool main;
    bool daily;
    int32_t busy;
    int32_t running;
  } cases[] = {
      {"no option but the daily one", false, true, 0, 1},
      {"a sweep is running", true, false, 1, 1},
      {"auto-play is off", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SessionContext& session = CurrentSession();
    session.settings.autoMainQuests = c.main;
    session.settings.autoDailyQuests = c.daily;
    session.flags.busy = c.busy;
    G().autoPlayRunning = c.running;
    RunQuests(session);
    EXPECT_TRUE(Sent().empty()) << c.name;
  }
}

// At the default level only 50 is accepted. Quest 40 needs level 31, and 41 is a side quest with
// side quests off. At level 31 both main quests are accepted in offer order.
TEST_F(QuestRoutine, OffersAreAcceptedByLevelAndCategory) {
  Offer("[[[40],[41],[50]]]");
  Hold("[[]]");
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"can_receive_quest", "accept_quest"}),
            (std::vector<std::string>{"can_receive_quest [1]", "accept_quest [50]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[任务]接受主线任务：主线五十", "[任务]接任务成功"}));

  server->ClearRequests();
  CurrentSession().player.level = 31;
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"accept_quest"}), (std::vector<std::string>{"accept_quest [40]", "accept_quest [50]"}));
}

// With no partners known, quest 21 asks for both partner lists while quest 30 asks for nothing.
// With two partners only list 0 is asked, and the partner at index 1, id 74, is invited; no fight
// follows.
TEST_F(QuestRoutine, Quest21AsksBothPartnerListsAndInvitesItsPartner) {
  Hold("[[[21,1],[30,1]]]");
  CurrentSession().partners.clear();
  RunQuests(CurrentSession());
  // Quest 30's partner flag asks for nothing.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"can_receive_quest [1]", "list_player_quest []", "partners_list [0]",
                                              "partners_list [1]"}));

  server->ClearRequests();
  CurrentSession().partners = {PartnerRecord{}, PartnerRecord{}};
  CurrentSession().partners[1].partnerId = 74;
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"partners_list", "partners_invite", "enter_mission"}),
            (std::vector<std::string>{"partners_list [0]", "partners_invite [74]"}));
  EXPECT_TRUE(Logged("邀请[孙小圣]"));
}

// Quest 224 invites the partner at index 2, id 9, not the one at index 1 that quest 21 uses.
TEST_F(QuestRoutine, Quest224InvitesItsOwnPartner) {
  Hold("[[[224,1]]]");
  CurrentSession().partners = {PartnerRecord{}, PartnerRecord{}, PartnerRecord{}};
  CurrentSession().partners[1].partnerId = 74;
  CurrentSession().partners[2].partnerId = 9;
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"partners_list", "partners_invite"}),
            (std::vector<std::string>{"partners_list [0]", "partners_invite [9]"}));
  EXPECT_TRUE(Logged("邀请[苏殷殷]"));
}

// The quest module's replies as the program handles them, then `after`.
void AfterQuestReplies(std::function<void(SessionContext&, const std::string&)> after) {
  RegisterReplyDispatcher("Mod_Quest_Base",
                          [after](SessionContext& session, const std::string& action, const Json& body) {
                            // The real handler runs first, so `after` sees the state it left.
                            DispatchQuestReply(session, action, body);
                            after(session, action);
                          });
}

// The timed event begins after quest 50's hand-in, so quest 51 is never handed in.
TEST_F(QuestRoutine, ATimedEventStopsTheRoundAfterTheQuestAtHand) {
  // Refused hand-ins (the fixture's answer) make no progress, so no second
  // round follows.
  Hold("[[[50,2],[51,2]]]");
  AfterQuestReplies([](SessionContext& session, const std::string& action) {
    if (action == "complete_quest") session.flags.inTimedEvent = 1;
  });
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"complete_quest"}), (std::vector<std::string>{"complete_quest [50]"}));
}

// The kills stay at 0, yet the flag set after the first kill look-up stops the repeats after one
// fight.
TEST_F(QuestRoutine, ATimedEventEndsTheRepeatFights) {
  HoldOnce("[[[50,1]]]");
  Kills("50", "0");
  AfterQuestReplies([](SessionContext& session, const std::string& action) {
    if (action == "npc_info_by_questid") session.flags.inTimedEvent = 1;
  });
  RunQuests(CurrentSession());
  EXPECT_EQ(Count("enter_mission"), 1u);
  EXPECT_EQ(Count("npc_info_by_questid"), 1u);
}

// Each plan's third value is the role that goes up; quest fights use plan "2", so 77 goes up
// first.
TEST_F(QuestRoutine, TheQuestFormationIsPlanTwo) {
  SessionContext& session = CurrentSession();
  session.settings.autoFormation = true;
  // Plan 1 would put role 88 up, plan 2 puts role 77 up.
  session.settings.formationPlans = Json::Parse(R"({"1":[true,5,88,-1,-1,-1,-1,-1,-1,-1,-1],)"
                                                R"("2":[true,6,77,-1,-1,-1,-1,-1,-1,-1,-1]})");
  server->On("super_deploy_list").Reply("Mod_SuperDeploy_Base", "super_deploy_list", "[[],[]]");
  HoldOnce("[[[50,1]]]");
  Kills("50", "5");
  RunQuests(session);
  const std::vector<std::string> up = Sent({"up_deploy"});
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up.front(), "up_deploy [77,1]");
}

// The kills never advance. There is one fight and look-up, then 21 repeats of each, for 22 of
// both. The sections are asked only once.
TEST_F(QuestRoutine, AKillQuestIsFoughtAgainAtMost21Times) {
  HoldOnce("[[[50,1]]]");
  Kills("50", "0");
  RunQuests(CurrentSession());
  EXPECT_EQ(Count("enter_mission"), 22u);
  EXPECT_EQ(Count("npc_info_by_questid"), 22u);
  EXPECT_EQ(Sent({"get_sections"}), (std::vector<std::string>{"get_sections [1]"}));
  EXPECT_TRUE(Logged("[任务]副本任务:主线五十"));
}

// The first look-up reports 3 of 5 and the second 5 of 5, so there is one repeat and 2 fights.
// With power 4 and extra power 1 only one fight takes place. Without the extra power none does.
TEST_F(QuestRoutine, RepeatsEndWhenTheKillsAreDoneOrPowerIsShort) {
  SessionContext& session = CurrentSession();
  session.settings.autoFormation = true;
  session.settings.formationPlans = Json::Parse(R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1],)"
                                                R"("2":[true,6,-1,-1,-1,-1,-1,-1,-1,-1,-1]})");
  HoldOnce("[[[50,1]]]");
  server->Once("npc_info_by_questid").Reply("Mod_Quest_Base", "npc_info_by_questid", "[50,1,7,[[9001,3,5]]]");
  Kills("50", "5");
  RunQuests(session);
  EXPECT_EQ(Count("enter_mission"), 2u);
  // The quest formation goes up before the round's first fight.
  const std::vector<std::string> order = Sent({"super_deploy_list", "enter_mission"});
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "super_deploy_list []");

  server->ClearRequests();
  session.player.power = 4;
  session.player.extraPower = 1;
  HoldOnce("[[[50,1]]]");
  Kills("50", "0");
  RunQuests(session);
  EXPECT_EQ(Count("enter_mission"), 1u);

  server->ClearRequests();
  session.player.extraPower = 0;
  HoldOnce("[[[50,1]]]");
  RunQuests(session);
  EXPECT_EQ(Count("enter_mission"), 0u);
}

// A successful hand-in brings a second round, whose refused hand-in ends it, so the offers are
// asked twice.
TEST_F(QuestRoutine, ASuccessfulHandInBringsAnotherRoundARefusedOneEndsIt) {
  Hold("[[[50,2]]]");
  server->Once("complete_quest").Reply("Mod_Quest_Base", "complete_quest", "[3,0,0,0,0,0,0]");
  RunQuests(CurrentSession());
  EXPECT_EQ(Count("can_receive_quest"), 2u);
  EXPECT_EQ(Sent({"complete_quest"}), (std::vector<std::string>{"complete_quest [50]", "complete_quest [50]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[任务]完成任务：主线五十", "[任务]完成任务",
                                                  "[任务]完成任务：主线五十", "[任务]完成任务失败5"}));

  // The second quest's refusal takes back the first one's progress.
  server->ClearRequests();
  Hold("[[[50,2],[51,2]]]");
  server->Once("complete_quest").Reply("Mod_Quest_Base", "complete_quest", "[3,0,0,0,0,0,0]");
  RunQuests(CurrentSession());
  // Quest 50 succeeds but 51 is refused in the same round, so no second round follows.
  EXPECT_EQ(Count("can_receive_quest"), 1u);
  EXPECT_EQ(Count("complete_quest"), 2u);

  // Rewards left alone: nothing at all for a finished quest.
  server->ClearRequests();
  // With rewards skipped, a finished quest is neither looked up nor handed in.
  CurrentSession().settings.skipQuestRewards = true;
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"can_receive_quest [1]", "list_player_quest []"}));
}

// With side quests on, the side quest's kills are looked up, then it is handed in.
TEST_F(QuestRoutine, ASideQuestIsLookedUpBeforeItIsHandedIn) {
  CurrentSession().settings.autoSideQuests = true;
  Hold("[[[41,2]]]");
  Kills("41", "5");
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent({"npc_info_by_questid", "complete_quest"}),
            (std::vector<std::string>{"npc_info_by_questid [41]", "complete_quest [41]"}));
}

// Quest 50 is fought first. Elite quest 42, on mission 200, then asks for town 2's hero missions.
// The list is empty, so there is no fight.
TEST_F(QuestRoutine, AnEliteQuestFightsFromItsTownsHeroMissions) {
  CurrentSession().settings.autoEliteQuests = true;
  HoldOnce("[[[42,1],[50,1]]]");
  Kills("50", "5");
  server->On("get_hero_mission_list").Reply("Mod_HeroMission_Base", "get_hero_mission_list", "[[],0,0,0]");
  RunQuests(CurrentSession());
  // The elite quest comes last; its town has no hero mission: no fight.
  EXPECT_EQ(Sent({"get_hero_mission_list", "enter_mission"}),
            (std::vector<std::string>{"enter_mission [100]", "get_hero_mission_list [2]"}));

  server->ClearRequests();
  HoldOnce("[[[42,1]]]");
  server->On("get_hero_mission_list")
      .Reply("Mod_HeroMission_Base", "get_hero_mission_list", "[[[199,1,0,1],[201,1,0,1]],0,0,0]");
  RunQuests(CurrentSession());
  // Elite quests count no kills: one fight, of the last listed mission.
  EXPECT_EQ(Sent({"enter_mission", "npc_info_by_questid"}), (std::vector<std::string>{"enter_mission [201]"}));
}

// The three-value reply leaves the earlier list with 201 in place, yet no fight happens. The list
// is asked once.
TEST_F(QuestRoutine, AnEliteQuestNeverFightsFromAnEarlierHeroList) {
  CurrentSession().settings.autoEliteQuests = true;
  HoldOnce("[[[42,1]]]");
  CurrentSession().runState.heroMissionList.assign(1, HeroMissionEntry{});
  CurrentSession().runState.heroMissionList[0].missionId = 201;
  // Three values are not a list: the reply leaves the list as it is.
  server->On("get_hero_mission_list").Reply("Mod_HeroMission_Base", "get_hero_mission_list", "[[],0,0]");
  RunQuests(CurrentSession());
  EXPECT_EQ(Count("get_hero_mission_list"), 1u);
  EXPECT_EQ(Count("enter_mission"), 0u);
}

TEST_F(QuestRoutine, ALoginMeanwhileEndsTheRoutine) {
  Hold("[[[21,1],[50,1]]]");
  CurrentSession().partners.clear();
  // A new login while the partner list is awaited: same connection, another
  // session record.
  RegisterReplyDispatcher("Mod_Partners_Base", [](SessionContext& session, const std::string&, const Json&) {
    SessionContext fresh;
    fresh.connection = session.connection;
    fresh.player = session.player;
    fresh.settings = session.settings;
    InstallSession(std::move(fresh));
  });
  server->On("partners_list").Reply("Mod_Partners_Base", "partners_list", "[]");
  RunQuests(CurrentSession());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"can_receive_quest [1]", "list_player_quest []", "partners_list [0]"}));
}

TEST_F(QuestRoutine, TheLoginAsksForTheQuestList) {
  Hold("[[[50,1]]]");
  // The named post-login request returns true and fills the quest list, taking the name from the
  // Quests table.
  EXPECT_TRUE(RunPostLoginRequest("RequestQuestListPlayerQuest", CurrentSession()));
  ASSERT_EQ(CurrentSession().quests.size(), 1u);
  EXPECT_EQ(CurrentSession().quests[0].questName, "主线五十");
}

}  // namespace
}  // namespace yz::test
