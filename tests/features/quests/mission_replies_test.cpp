// The mission and hero-mission replies, and picking a mission from their
// lists.

#include "quests_fixture.h"

namespace yz::test {
namespace {

using MissionReplies = QuestReplyTest;

// The box reply's first value is logged as an amount: 8 gives 10 and 3 gives 3. Zero or negative
// values are left out. The fourth value adds a percent entry only when it is positive.
TEST_F(MissionReplies, TheBoxReward) {
  struct Case {
    const char* body;
    const char* logged;
  } cases[] = {
      {"[8,300,[],0]", "元宝+10;铜钱+300;"}, {"[3,300,[],0]", "元宝+3;铜钱+300;"}, {"[0,300,[],0]", "铜钱+300;"},
      {"[0,300,[],5]", "铜钱+300;祝福+5%;"}, {"[-4,300,[],-1]", "铜钱+300;"},
  };
  for (const Case& c : cases) {
    ClearLog();
    Reply(DispatchMissionReply, "open_box", c.body);
    EXPECT_EQ(LogText(), Logged({c.logged})) << c.body;
  }
  ClearLog();
  // Without its fourth value the box reply logs nothing at all.
  Reply(DispatchMissionReply, "open_box", "[8,300,[]]");
  EXPECT_EQ(LogText(), "");
}

// Status 8 reads as victory only when the reply names player 77; fightResult is 1 when a fight
// happened. Status 2, or a body too short to hold a status, sets fightResult to 2.
TEST_F(MissionReplies, AFightTookPlaceOrWasRefused) {
  session.player.playerId = 77;
  struct Case {
    std::string body;
    int32_t result;
    const char* logged;
  } cases[] = {
      {FightReply(8, 77), 1, "[副本]战斗胜利"},
      {FightReply(8, 78), 1, "[副本]战斗失败"},
      {FightReply(2, 77), 2, "[副本]发起战斗异常"},
      // The status is third from the end, whatever the length.
      {"[0,0,0,[[77]],8,0,0]", 1, "[副本]战斗胜利"},
      // Too short to carry a status: refused.
      {"[8,0]", 2, "[副本]发起战斗异常"},
      {"[8]", 2, "[副本]发起战斗异常"},
  };
  for (const Case& c : cases) {
    ClearLog();
    // Reset per case so a value left by an earlier case cannot satisfy the check.
    session.runState.fightResult = 0;
    Reply(DispatchMissionReply, "fight_monster", c.body);
    EXPECT_EQ(session.runState.fightResult, c.result) << c.body;
    EXPECT_EQ(LogText(), Logged({c.logged})) << c.body;
  }
}

// Entry status 8 sets inMission and 3 or 9 clears it, each with its own log line. rank_mission
// logs the sixth and seventh values, 120 and 30, only from a nine-value body. The eight-value body
// logs nothing.
TEST_F(MissionReplies, EnteringRankAndAward) {
  Reply(DispatchMissionReply, "enter_mission", "[8,101,0,0,0,0,[],[]]");
  EXPECT_EQ(session.runState.inMission, 1);
  Reply(DispatchMissionReply, "enter_mission", "[3,101,0,0,0,0,[],[]]");
  EXPECT_EQ(session.runState.inMission, 0);
  session.runState.inMission = 1;
  Reply(DispatchMissionReply, "enter_mission", "[9,101,0,0,0,0,[],[]]");
  EXPECT_EQ(session.runState.inMission, 0);
  Reply(DispatchMissionReply, "rank_mission", "[0,0,0,0,0,120,30,0,0]");
  Reply(DispatchMissionReply, "rank_mission", "[0,0,0,0,0,120,30,0]");
  EXPECT_EQ(LogText(), Logged({"[副本]进入副本成功:黑风岭", "[副本]进入副本失败", "[副本]体力不支，无法进入副本",
                               "[副本]通关完成,经验+120;阅历+30;"}));

  struct Case {
    const char* body;
    const char* logged;
  } pickups[] = {
      {"[10]", "[副本]成功捡起！"},
      {"[11]", "[副本]捡起失败！是否满包？"},
      {"[12]", "[副本]捡起失败，重捡！"},
      {"[0]", "[副本]捡起失败！"},
      {"[]", ""},
  };
  // Every pickup reply clears inMission, even an empty one. Statuses 10, 11 and 12 each log their
  // own line, any other status a generic failure, and an empty body nothing.
  for (const Case& c : pickups) {
    ClearLog();
    session.runState.inMission = 1;
    Reply(DispatchMissionReply, "pickup_award", c.body);
    EXPECT_EQ(session.runState.inMission, 0) << c.body;
    EXPECT_EQ(LogText(), *c.logged ? Logged({c.logged}) : "") << c.body;
  }
}

TEST_F(MissionReplies, SectionListAndTheMissionPickedFromIt) {
  // Before any list reply the pick is 0.
  EXPECT_EQ(PickSectionMission(session, 100), 0);  // the blank session's zeroed entry
  Reply(DispatchMissionReply, "get_sections", "[[[100,1,0,0],[101,1,2],[102,0,3,4]]]");
  const std::vector<SectionMissionEntry>& missions = session.runState.sectionMissions;
  ASSERT_EQ(missions.size(), 3u);
  EXPECT_EQ(missions[0].passed, 1);
  // The entry [101,1,2] has only three values, so it stays in the list with zeroed fields.
  EXPECT_EQ(missions[1].missionId, 0);  // too short: zero, in its place
  EXPECT_EQ(missions[2].extraA, 3);
  EXPECT_EQ(missions[2].extraB, 4);
  EXPECT_EQ(PickSectionMission(session, 100), 100);
  // Mission 555 is not listed, and the pick falls back to 102, the last entry.
  EXPECT_EQ(PickSectionMission(session, 555), 102);
  Reply(DispatchMissionReply, "get_sections", "[[]]");
  EXPECT_EQ(PickSectionMission(session, 100), 0);
}

TEST_F(MissionReplies, HeroMissionListAndTheMissionPickedFromIt) {
  EXPECT_EQ(PickHeroMission(session, 200), 0);
  // Each entry is [mission, sweepable, ?, available] as the checks below read them. The reply
  // needs four values.
  Reply(DispatchHeroMissionReply, "get_hero_mission_list", "[[[200,1,0,1],[201,0,0,1]],0,0,0]");
  ASSERT_EQ(session.runState.heroMissionList.size(), 2u);
  EXPECT_EQ(session.runState.heroMissionList[0].sweepable, 1);
  EXPECT_EQ(session.runState.heroMissionList[1].available, 1);
  EXPECT_EQ(PickHeroMission(session, 200), 200);
  // Mission 999 is not listed, and the pick falls back to 201, the last entry.
  EXPECT_EQ(PickHeroMission(session, 999), 201);
  // Three values are not a list reply.
  Reply(DispatchHeroMissionReply, "get_hero_mission_list", "[[],0,0]");
  EXPECT_EQ(session.runState.heroMissionList.size(), 2u);
  Reply(DispatchHeroMissionReply, "get_hero_mission_list", "[[],0,0,0]");
  EXPECT_TRUE(session.runState.heroMissionList.empty());
}

// Missions map to sections and sections to towns; a missing mission gives town 0 until section 0
// has a row. Ids stored as text ("9004") or as a float (9005.0) still match integer look-ups.
TEST(MissionTables, SectionTownAndMonsterLookUps) {
  SetGameTable("Missions", kMissionsTable);
  SetGameTable("Sections", kSectionsTable);
  SetGameTable("Monsters", kMonstersTable);
  EXPECT_EQ(GetMissionSection(200), 20);
  EXPECT_EQ(GetSectionTown(20), 2);
  EXPECT_EQ(GetMissionTown(101), 1);
  EXPECT_EQ(GetMissionTown(999), 0);
  EXPECT_EQ(GetMonsterName(9002), "强盗");
  EXPECT_EQ(GetMonsterName(1), "");
  // A mission without a row is in section 0; ids may be written as text.
  SetGameTable("Sections", R"({"0":[0,0,7],"10":[0,0,1]})");
  EXPECT_EQ(GetMissionTown(999), 7);
  SetGameTable("Monsters", R"({"1":["9004","妖王"],"2":[9005.0,"狐妖"]})");
  EXPECT_EQ(GetMonsterName(9004), "妖王");
  EXPECT_EQ(GetMonsterName(9005), "狐妖");
  AllocateGlobals();
}

}  // namespace
}  // namespace yz::test
