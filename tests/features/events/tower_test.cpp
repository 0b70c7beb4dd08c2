// The six-paths tower: its replies, the climb, the hold at layer 25 and the
// reset near the defeat limit.

#include <string>
#include <vector>

#include "features/events/event_routine_fixture.h"

namespace yz::test {
namespace {

// Module name for the tower answers; the war cooldown answer is registered under the player module
// instead.
constexpr const char* kModule = "Mod_Tower_Base";

using TowerReplies = ServiceReplyTest;

TEST_F(TowerReplies, TheInfoAndResetRepliesKeepTheTowersState) {
  // The info reply is read by position. Index 1 gives challengesLeft, and index 2 plus one gives
  // nextLayer, so 24 becomes 25. Index 4 gives refreshesLeft and index 5 gives refreshBlock.
  DispatchTowerReply(session, "get_tower_info", Json::Parse("[1,2,24,3,4,5,6]"));
  EXPECT_EQ(session.towerState.challengesLeft, 2);
  EXPECT_EQ(session.towerState.nextLayer, 25);
  EXPECT_EQ(session.towerState.refreshesLeft, 4);
  EXPECT_EQ(session.towerState.refreshBlock, 5);
  // A reply of six values instead of seven is ignored, so nextLayer keeps 25.
  DispatchTowerReply(session, "get_tower_info", Json::Parse("[9,9,9,9,9,9]"));
  EXPECT_EQ(session.towerState.nextLayer, 25);
  // The layer after the last of the 64-bit range: the field's 32 bits wrap.
  DispatchTowerReply(session, "get_tower_info", Json::Parse("[1,2,9223372036854775807,3,4,5,6]"));
  EXPECT_EQ(session.towerState.nextLayer, 0);

  // A failed reset leaves refreshesLeft at 4. A successful one takes 3 from index 1 and 7 from
  // index 3 as infoValue6, and refreshBlock becomes 0.
  DispatchTowerReply(session, "reset_layer", Json::Parse("[" + Status("Tower.FAILED") + ",0,0,0]"));
  EXPECT_EQ(session.towerState.refreshesLeft, 4);
  DispatchTowerReply(session, "reset_layer", Json::Parse("[" + Status("Tower.SUCCESS") + ",3,0,7]"));
  EXPECT_EQ(session.towerState.refreshesLeft, 3);
  EXPECT_EQ(session.towerState.refreshBlock, 0);
  EXPECT_EQ(session.towerState.infoValue6, 7);
  DispatchTowerReply(session, "quickly_auto_challenge", Json::Parse("[" + Status("Tower.SUCCESS") + "]"));
  DispatchTowerReply(session, "start_auto_challenge", Json::Parse("[" + Status("Tower.FAILED") + "]"));
  // Each of the four replies logs one line, in reply order, whether it succeeded or failed.
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[六道]刷新失败", "[六道]刷新成功", "[六道]快速爬成功", "[六道]自动爬失败"}));
}

// The fight outcome sits at index 7: 0 and 2 are defeats that add one each, and 1 is a win that
// resets the count to 0. A failed status, or an unknown one logged with its code 9, leaves the
// count at 2. A reply of eight values is neither logged nor counted.
TEST_F(TowerReplies, ChallengeResultsCountTheDefeatsSinceTheLastWin) {
  const std::string success = Status("Tower.SUCCESS");
  struct Case {
    std::string reply;
    const char* line;
    int32_t defeats;
  } cases[] = {
      {"[" + success + ",[],0,0,0,0,0,0,0]", "[六道]挑战战败", 1},
      {"[" + success + ",[],0,0,0,0,0,2,0]", "[六道]挑战战败", 2},
      {"[" + Status("Tower.FAILED") + ",[],0,0,0,0,0,1,0]", "[六道]挑战失败", 2},
      {"[9,[],0,0,0,0,0,1,0]", "[六道]挑战失败9", 2},
      {"[" + success + ",[],0,0,0,0,0,1]", nullptr, 2},  // eight values: not read
      {"[" + success + ",[],0,0,0,0,0,1,0]", "[六道]挑战胜利", 0},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    DispatchTowerReply(session, "start_challenge", Json::Parse(c.reply));
    if (c.line) lines.push_back(c.line);
    EXPECT_EQ(LogLines(), lines);
    EXPECT_EQ(session.towerState.defeatCount, c.defeats);
  }
}

// Mode 1 sells blue only, mode 2 sells blue and purple, and modes 0 and 3 sell neither.
TEST_F(TowerReplies, SellFlagsFollowTheSellMode) {
  struct Case {
    int32_t mode, blue, purple;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(TowerSellFlagsOf(c.mode).blue, c.blue) << c.mode;
    EXPECT_EQ(TowerSellFlagsOf(c.mode).purple, c.purple) << c.mode;
  }
}

class TowerRoutine : public EventRoutineTest {
 protected:
  // Level 45 is the lowest level the routine climbs at, as the level-44 case shows. By default
  // every fight is won and the info reports 11 layers done, one reset left and none blocked, so
  // the climb targets layer 12.
  void SetUp() override {
    EventRoutineTest::SetUp();
    SessionContext& session = Session();
    session.player.level = 45;
    session.settings.autoTower = true;
    session.settings.towerDefeatLimit = 10;
    const std::string success = "[" + Status("Tower.SUCCESS") + "]";
    Answer("Mod_Player_Base", "get_player_war_cd_time", "[0]");
    Answer(kModule, "reset_layer", "[" + Status("Tower.SUCCESS") + ",0,0,0]");
    Answer(kModule, "start_auto_challenge", success);
    Answer(kModule, "quickly_auto_challenge", success);
    Won(true);
    Info(11, 1, 0);
  }

  // The tower info: `layerValue` layers done, `refreshes` resets left,
  // blocked or not.
  void Info(int layerValue, int refreshes, int block) {
    // challengesLeft is fixed at 3 here; the no-challenges test answers with 0 in that place.
    Answer(
        kModule, "get_tower_info",
        "[0,3," + std::to_string(layerValue) + ",0," + std::to_string(refreshes) + "," + std::to_string(block) + ",0]");
  }
  void Won(bool won) {
    Answer(kModule, "start_challenge", "[" + Status("Tower.SUCCESS") + ",[],0,0,0,0,0," + (won ? "1" : "0") + ",0]");
  }
  void Run() {
    // Clearing towerCooldown before each run keeps a countdown set by an earlier run, such as the
    // 1200 of the hold test, from carrying into the next one.
    Session().countdowns[towerCooldown] = 0;
    RunTower(Session());
  }

  // The last two values of start_challenge follow the sell flags: mode 0 gives [12,0,0] here, and
  // mode 2 gives [24,1,1] in the hold test.
  const std::vector<std::string> kClimb12 = {"get_tower_info []", "get_player_war_cd_time [19]",
                                             "start_challenge [12,0,0]"};
  // A reset stops and restarts the auto climb and runs the quick climb. The info is then fetched
  // again before the fight on layer 12.
  const std::vector<std::string> kResetAndClimb12 = {
      "get_tower_info []",          "get_player_war_cd_time [19]",  "reset_layer []",    "stop_auto_challenge []",
      "start_auto_challenge [0,0]", "quickly_auto_challenge [0,0]", "get_tower_info []", "start_challenge [12,0,0]"};
};

// With a limit of 10, nine defeats trigger a reset when refreshBlock is 0, and the limit drops to
// 0. With the reset blocked, the routine just climbs and keeps 10. Ten defeats also reset, while
// 11 sends nothing at all, not even the info request.
TEST_F(TowerRoutine, OneDefeatShortOfTheLimitTheTowerIsResetOnce) {
  struct Case {
    const char* name;
    int32_t defeats, block;
    std::vector<std::string> sent;
    int32_t limitAfter;
  } cases[] = {
      {"9 of 10, a reset ready", 9, 0, kResetAndClimb12, 0},
      {"9 of 10, no reset ready", 9, 1, kClimb12, 10},
      {"10 of 10", 10, 0, kResetAndClimb12, 0},
      {"11 of 10", 11, 0, {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is set again on each pass because a reset leaves it at 0.
    Session().settings.towerDefeatLimit = 10;
    Session().towerState.defeatCount = c.defeats;
    Info(11, 1, c.block);
    Run();
    EXPECT_EQ(SentSoFar(), c.sent);
    EXPECT_EQ(Session().settings.towerDefeatLimit, c.limitAfter);
  }
  // After the reset the limit stands at 0: a won climb goes on without
  // spending the next reset, and the first defeat ends the climbing.
  Session().settings.towerDefeatLimit = 0;
  Session().towerState.defeatCount = 0;
  Run();
  EXPECT_EQ(SentSoFar(), kClimb12);
  // From here on every fight is lost.
  Won(false);
  Run();
  // The lost fight sends the same climb and raises defeatCount to 1.
  EXPECT_EQ(SentSoFar(), kClimb12);
  EXPECT_EQ(Session().towerState.defeatCount, 1);
  // A defeatCount of 1 already exceeds the limit of 0, so this run sends nothing.
  Run();
  EXPECT_TRUE(SentSoFar().empty());
  EXPECT_TRUE(Logged("[六道]开始爬第12层"));
}

TEST_F(TowerRoutine, HoldingAtLayer25ClimbsNoFurther) {
  Session().settings.towerHoldAt25 = true;
  Session().towerState.defeatCount = 0;
  // With 24 layers done, nextLayer is 25. With no reset left, the routine only fetches the info
  // and sets towerCooldown to 1200.
  Info(24, 0, 0);
  Run();
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"get_tower_info []"});
  EXPECT_EQ(Session().countdowns[towerCooldown], 1200);

  // With one reset left it resets instead. The refreshed info still reads 24, so it does not climb
  // afterwards.
  Info(24, 1, 0);
  Run();
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"get_tower_info []", "reset_layer []", "stop_auto_challenge []",
                                                   "start_auto_challenge [0,0]", "quickly_auto_challenge [0,0]",
                                                   "get_tower_info []"}));

  // With 23 layers done, layer 24 is still below the hold, so the routine climbs without a reset.
  // Sell mode 2 gives the flags 1, 1.
  Info(23, 1, 0);
  Session().settings.towerSellMode = 2;
  Run();
  EXPECT_EQ(SentSoFar(),
            (std::vector<std::string>{"get_tower_info []", "get_player_war_cd_time [19]", "start_challenge [24,1,1]"}));
}

TEST_F(TowerRoutine, NothingIsClimbedBelowLevel45OrWithoutChallenges) {
  Session().player.level = 44;
  Run();
  EXPECT_TRUE(SentSoFar().empty());
  Session().player.level = 45;
  // Index 1 is 0 here, meaning no challenges are left, so only the info request goes out.
  Answer(kModule, "get_tower_info", "[0,0,11,0,1,0,0]");
  Run();
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"get_tower_info []"});
}

}  // namespace
}  // namespace yz::test
