// Scheduler passes through the timed events and the challenges: each
// routine sends its requests in order and each reply lands in its record.

#include <set>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "features/events/event_routine_fixture.h"

namespace yz::test {
namespace {

// Reads the fake server's requests through a filter, so that a pass's expected list holds only the
// events' own traffic and the fight cooldown asks, not town or other modules' requests.
class EventPassTest : public EventRoutineTest {
 protected:
  // The requests of the events' modules and the fight cooldowns they ask.
  std::vector<std::string> EventRequests() {
    static const std::set<std::string> modules = {"Mod_MultipleMission_Base", "Mod_Zodiac_Base", "Mod_Tower_Base",
                                                  "Mod_NineRegions_Base", "Mod_SuperSport_Base"};
    std::vector<std::string> sent;
    // Pumping first lets replies and pushes still queued be handled, so the requests they cause
    // are in the record before it is read.
    Pump(50);
    for (const FakeGameServer::Request& request : server->requests()) {
      if (modules.count(request.module) || request.action == "get_player_war_cd_time") {
        sent.push_back(request.action + " " + request.values.ToText());
      }
    }
    // Each call starts a fresh record, so the second tick's list does not repeat the first tick's
    // requests.
    server->ClearRequests();
    return sent;
  }
};

// With the dungeon's window open, the first tick plays the dungeon alone; once the stop push ends
// it, the next tick runs zodiac, tower, nine regions and arena, in that order.
TEST_F(EventPassTest, APassPlaysTheDungeonAndTheNextOneTheChallenges) {
  const std::string dungeon = "Mod_MultipleMission_Base";
  SessionContext& session = Session();
  G().autoPlayRunning = 1;
  session.player.level = 120;
  session.connection.serverTime = 1'000'000;
  session.settings.autoMultiMission = true;
  // One team, 33 for dungeon 9, in the ten-value team layout; the pass joins it, as the last
  // expected request shows.
  Answer(dungeon, "open_multiple_mission", "[[[33,9,\"队\",1,0,\"\",1,0,\"\",0]],[[9,\"a\"]],[]]");
  Answer(dungeon, "check_is_can_challenge", "[1]");
  Answer(dungeon, "get_player_cd_time", "[0]");
  Answer(dungeon, "get_player_team_info", "[0,[]]");
  Answer(dungeon, "join_multiple_mission_team", "[" + Status("MultipleMission.SUCCESS") + "]");
  Answer(dungeon, "get_multiple_mission_status", "[0,[]]");
  // The start push arrives before the tick, and with the wait set to 0 below the pass does not
  // hold off but plays the dungeon.
  Push(dungeon, "notify", "[[[" + Status("MultipleMission.START_MULTIPLE_MISSION") + "]]]");
  session.countdowns[multiMissionWait] = 0;

  OnAutoPlayTimerTick();
  EXPECT_EQ(EventRequests(),
            (std::vector<std::string>{"open_multiple_mission []", "check_is_can_challenge []", "get_player_cd_time []",
                                      "get_player_team_info []", "join_multiple_mission_team [33]"}));
  EXPECT_EQ(Session().runState.multiplayerState.teamId, 33);
  EXPECT_EQ(Session().flags.inTimedEvent, 1);

  // The event stops; the next pass leaves the dungeon and climbs.
  Push(dungeon, "notify", "[[[" + Status("MultipleMission.STOP_MULTIPLE_MISSION") + "]]]");
  // The stop push by itself asks for the next window; nothing else of the dungeon is sent.
  EXPECT_EQ(EventRequests(), std::vector<std::string>{"get_multiple_mission_status []"});
  EXPECT_EQ(Session().flags.inTimedEvent, 0);

  session.settings.autoZodiac = true;
  // The zodiac defeats start equal to their limit, yet the pass still challenges, and after the
  // success reply the count reads 0.
  session.counters.zodiacDefeats = 1;
  session.settings.zodiacDefeatLimit = 1;
  session.settings.autoTower = true;
  session.settings.towerDefeatLimit = 10;
  // Three tower defeats, under the limit of 10; the successful climb sets them back to 0 and the
  // next layer to 7.
  session.towerState.defeatCount = 3;
  session.settings.autoNineRegions = true;
  session.settings.autoArena = true;
  session.settings.arenaMode = 1;
  session.settings.arenaLevelMargin = 5;
  session.counters.challengeCount = 5;
  // One answer serves every cooldown ask; the zodiac's ask carries 20 and the tower's 19, as the
  // expected list shows.
  Answer("Mod_Player_Base", "get_player_war_cd_time", "[0]");
  Answer("Mod_Zodiac_Base", "zodiac_info", "[0,0,0,0,90,0,0]");
  Answer("Mod_Zodiac_Base", "challenge", "[" + Status("Zodiac.SUCCESS") + ",0,0,0,0,[]]");
  Answer("Mod_Tower_Base", "get_tower_info", "[0,3,6,0,0,0,0]");
  Answer("Mod_NineRegions_Base", "open_panel", "[" + Status("NineRegions.SUCCESS") + ",0,0,0]");
  // Matched by action alone, the first fight_region gets this success; every later one gets the
  // FAILED answer set next.
  server->Once("fight_region")
      .Reply("Mod_NineRegions_Base", "fight_region", "[" + Status("NineRegions.SUCCESS") + ",[],0,0,0,0]");
  Answer("Mod_NineRegions_Base", "fight_region", "[" + Status("NineRegions.FAILED") + ",[],0,0,0,0]");
  Answer("Mod_SuperSport_Base", "open_super_sport", "[10,0,100,0,5,0,0,0,0,0,0,0,[[7,77,0,60,\"乙\",0,0]],[]]");
  // Three modules answer an action of the same name, each its own requests.
  server->Once("Mod_Tower_Base", "start_challenge")
      .Reply("Mod_Tower_Base", "start_challenge", "[" + Status("Tower.SUCCESS") + ",[],0,0,0,0,0,1,0]");
  server->Once("Mod_NineRegions_Base", "start_challenge").Reply("Mod_NineRegions_Base", "start_challenge", "[0,0]");
  server->Once("Mod_SuperSport_Base", "start_challenge")
      .Reply("Mod_SuperSport_Base", "start_challenge", "[" + Status("SuperSport.SUCCESS") + ",4,600,[[8,50]]]");

  OnAutoPlayTimerTick();
  std::vector<std::string> expected = {"zodiac_info []",    "get_player_war_cd_time [20]", "challenge []",
                                       "get_tower_info []", "get_player_war_cd_time [19]", "start_challenge [7,0,0]",
                                       "open_panel []",     "start_challenge [1,1]",       "fight_region [1,1]"};
  // After the one successful fight at [1,1] the pass fights [1,2] eleven more times against the
  // FAILED answer, and region and layer both read 1 afterwards.
  expected.insert(expected.end(), 11, "fight_region [1,2]");
  expected.insert(expected.end(), {"open_super_sport []", "start_challenge [7]"});
  EXPECT_EQ(EventRequests(), expected);
  EXPECT_EQ(Session().counters.zodiacDefeats, 0);
  EXPECT_EQ(Session().towerState.nextLayer, 7);
  EXPECT_EQ(Session().towerState.defeatCount, 0);
  EXPECT_EQ(Session().nineRegionsState.region, 1);
  EXPECT_EQ(Session().nineRegionsState.layer, 1);
  // The arena reply's 4 and 600 become the challenge count and the arena countdown, and its pair
  // [8,50] gives the fame and copper the log line names, taking fame to 108.
  EXPECT_EQ(Session().counters.challengeCount, 4);
  EXPECT_EQ(Session().countdowns[arenaCountdown], 600);
  EXPECT_EQ(Session().player.fame, 108);
  EXPECT_TRUE(Logged("[竞技]竞技胜利,声望+8;铜钱+50;"));
}

}  // namespace
}  // namespace yz::test
