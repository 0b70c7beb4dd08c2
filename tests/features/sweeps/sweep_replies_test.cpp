// The main-line sweep's replies and pushes and the sweep-status notice,
// pushed by the fake game server through the real encoder and decoder.

#include <string>
#include <vector>

#include "features/sweeps/sweeps_fixture.h"

namespace yz::test {
namespace {

// SweepReplies speaks the program's own description; DownloadedSweepReplies speaks the downloaded
// one, which adds Mod_MissionPractice_Base.stop_practice.
class SweepReplies : public SweepsTest {};
class DownloadedSweepReplies : public DownloadedSweepsTest {};

TEST_F(SweepReplies, StartSpeedUpAndProgressSetBusyAndTheTimeLeft) {
  struct Case {
    const char* action;
    std::string values;
    int32_t busyBefore;
    int32_t busy;
    int32_t cooldown;  // before: 50
    std::vector<std::string> logged;
  } cases[] = {
      {"start_practice", "[0,600,0]", 0, 1, 600, {"[扫荡]开始扫荡"}},
      {"start_practice", "[1,600,0]", 1, 0, 50, {"[扫荡]体力不足，无法扫荡"}},
      {"start_practice", "[2,600,0]", 1, 0, 50, {"[扫荡]背包满了，无法扫荡"}},
      {"start_practice", "[3,600,0]", 0, 1, 50, {"[扫荡]扫荡中"}},
      {"start_practice", "[4,600,0]", 1, 0, 50, {"[扫荡]元宝不足"}},
      {"start_practice", "[9,600,0]", 1, 0, 50, {"[扫荡]扫荡失败9"}},
      {"quickly", "[0,120]", 1, 1, 120, {}},
      {"quickly", "[1,120]", 1, 1, 50, {"[扫荡]加速失败1"}},
      {"notify", "[2,[],[],300,0]", 1, 0, 0, {"[扫荡]背包已满！"}},
      {"notify", "[7,[],[],300,0]", 1, 1, 300, {}},
      {"notify", "[9,[],[],300,0]", 0, 0, 50, {"[扫荡]扫荡信息9"}},
      {"get_continue_practice_info", "[0,0,0,0,0,0,0,0,0]", 1, 1, 50, {}},
      {"get_continue_practice_info", "[0,0,0,0,0,0,0,5,0]", 0, 1, 50, {}},
  };
  SessionContext& session = Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.values);
    // Each case sets its own busy flag and a cooldown of 50, so a cooldown still at 50 afterwards
    // shows that the reply left it alone.
    session.flags.busy = c.busyBefore;
    session.countdowns[warCooldown] = 50;
    ClearLog();
    // Worked examples: start_practice [0,600,0] sets busy and takes the cooldown 600 from the
    // second value; statuses 1, 2, 4 and 9 clear busy and log a refusal; status 3 sets busy but
    // keeps the 50; quickly [0,120] writes 120; notify 7 takes the cooldown from the fourth value,
    // 300, while notify 2 clears busy and zeroes it; both get_continue_practice_info cases end
    // with busy at 1.
    Sweep(c.action, c.values);
    EXPECT_EQ(session.flags.busy, c.busy);
    EXPECT_EQ(session.countdowns[warCooldown], c.cooldown);
    EXPECT_EQ(LogLines(), c.logged);
  }
}

TEST_F(SweepReplies, RoundAndRatingReportsAreLoggedAsTheDecoderLaysThemOut) {
  // Item 501 gets a name here, and the fixture names role 77 and player 12345 (as hero), so the
  // expected lines can show which ids resolve and which print empty brackets.
  SetGameTable("Items", R"({"501":["仙草",10003]})");
  struct Case {
    const char* name;
    std::string values;
    std::vector<std::string> logged;
  } cases[] = {
      {"a round without experience or drops", "[5,[[1,0,4,[],[],0]],[],0,0]", {"[扫荡]第1轮扫荡,剩余:4场"}},
      {"a round with experience: the player, a role, an unknown id",
       "[5,[[2,0,3,[[12345,100],[77,50],[999,5]],[],0]],[],0,0]",
       {"[扫荡]第2轮扫荡,剩余:3场", "[扫荡][hero]经验+100;[孙悟空]经验+50;[]经验+5;"}},
      {"drops share one list with the experience",
       "[5,[[3,0,2,[[12345,100]],[[501,1]],0]],[],0,0]",
       {"[扫荡]第3轮扫荡,剩余:2场", "[扫荡][hero]经验+100;[]经验+1;", "[扫荡]掉落物品：[];[仙草];"}},
      {"a rating without lists, ingots or blessing shown",
       "[6,[],[[300,0,40,[],[],10,0,0,0,0,0,0]],0,0]",
       {"[扫荡]扫荡副本评价奖励,", "[扫荡]副本奖励:铜钱+300;阅历+40;"}},
      {"a rating with a drop, which the experience list then holds, and ingots",
       "[6,[],[[300,2,40,[],[[501,1]],10,0,0,0,0,0,0]],0,0]",
       {"[扫荡]扫荡副本评价奖励,[]经验+1;", "[扫荡]掉落物品：[仙草];",
        "[扫荡]副本奖励:铜钱+300;阅历+40;元宝+2;祝福:铜钱+10%;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    // Kind 5 is a round report (round number and fights left) and kind 6 a rating report; the
    // expected lines show experience and drops read from one shared list, so each line also
    // carries an entry for the other's element.
    Sweep("notify", c.values);
    EXPECT_EQ(LogLines(), c.logged);
  }
}

// For the player's id 12345, status 0 clears busy and status 1 sets it; another player's id or an
// unknown status leaves busy as it was.
TEST_F(SweepReplies, TheStatusNoticeOfTheOwnSweepEndsItWithoutAStopTheDescriptionLacks) {
  SessionContext& session = Session();
  struct Case {
    std::string values;
    int32_t busyBefore;
    int32_t busy;
  } cases[] = {
      {"[999,0]", 1, 1},    // another player's sweep
      {"[12345,1]", 0, 1},  // the player's sweep runs
      {"[12345,2]", 1, 1},  // unknown status
      {"[12345,0]", 1, 0},  // ended
      {"[12345,0]", 0, 0},  // ended again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    session.flags.busy = c.busyBefore;
    // Each ended sweep, including the second with busy already 0, tries to send the stop request
    // that this description lacks.
    Push("Mod_Notify_Base", "notify_player_mission_practice_status", c.values);
    EXPECT_EQ(session.flags.busy, c.busy);
  }
  // The program's description has no stop request for main-line sweeps:
  // nothing goes out in its place, and the refusal is logged once.
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  // Two notices end the player's sweep, yet the refusal line is expected only once across all five
  // pushes.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"[协议]协议中没有Mod_MissionPractice_Base.stop_practice，请求未发送"});
}

TEST_F(DownloadedSweepReplies, TheStatusNoticeSendsTheStopWhereTheDescriptionHasIt) {
  SessionContext& session = Session();
  // Busy is already 0 here, and the stop still goes out for an ended own sweep.
  session.flags.busy = 0;
  Push("Mod_Notify_Base", "notify_player_mission_practice_status", "[12345,0]");
  EXPECT_EQ(Sent(1), std::vector<std::string>{"stop_practice []"});
  Push("Mod_Notify_Base", "notify_player_mission_practice_status", "[999,0]");
  Push("Mod_Notify_Base", "notify_player_mission_practice_status", "[12345,2]");
  // Another player's notice and an unknown status send no further stop.
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

}  // namespace
}  // namespace yz::test
