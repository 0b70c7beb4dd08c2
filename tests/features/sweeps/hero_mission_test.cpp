// Hero-mission sweeping: the start and notify replies with their war
// reports, and the walk over the towns.

#include <string>
#include <vector>

#include "features/sweeps/sweeps_fixture.h"

namespace yz::test {
namespace {

class HeroMissionReplies : public SweepsTest {};

// Each case starts from busy 1, cooldown 50 and an empty log, so a case that ends with 1 and 50
// shows the reply left them untouched.
TEST_F(HeroMissionReplies, StartAndNotifyStatusesSetBusyTheTimeAndStop) {
  struct Case {
    const char* action;
    std::string values;
    int32_t busy;
    int32_t cooldown;  // before: busy 1, cooldown 50
    std::vector<std::string> logged;
    // Whether the handler is expected to send stop_practice with no values.
    bool stops;
  } cases[] = {
      {"start_practice", "[3,900]", 1, 900, {"[副本]开始扫荡"}, false},
      {"start_practice", "[6,900]", 0, 0, {"[副本]背包已满！停止扫荡！"}, true},
      {"start_practice", "[8,900]", 0, 0, {"[副本]扫荡失败，副本不存在"}, true},
      {"start_practice", "[7,900]", 0, 0, {"[副本]扫荡失败，体力不足"}, true},
      {"start_practice", "[4,900]", 1, 50, {"[副本]扫荡失败4"}, true},
      {"notify", "[6,[],[],5]", 0, 0, {"[副本]背包已满！"}, true},
      {"notify", "[10,[],[],5]", 0, 0, {"[副本]扫荡结束"}, true},
      {"notify", "[8,[],[],5]", 0, 0, {"[副本]扫荡失败，NO MISSION"}, true},
      {"notify", "[7,[],[],5]", 0, 0, {"[副本]体力不足，停止扫荡"}, true},
      {"notify", "[11,[],[],5]", 1, 50, {"[副本]扫荡信息11"}, false},
      {"get_continue_practice_info", "[0,0,[],0,0]", 1, 50, {}, false},
      {"quickly", "[0]", 1, 50, {}, false},
  };
  SessionContext& session = Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.values);
    session.flags.busy = 1;
    session.countdowns[warCooldown] = 50;
    ClearLog();
    // For a started sweep ([3,900]) the second value 900 becomes the cooldown. An unlisted status
    // such as 4 logs its number, sends the stop and leaves busy and cooldown as they were.
    Hero(c.action, c.values);
    EXPECT_EQ(session.flags.busy, c.busy);
    EXPECT_EQ(session.countdowns[warCooldown], c.cooldown);
    EXPECT_EQ(LogLines(), c.logged);
    // Sent() clears the server's record after reading it, so each case sees only its own requests.
    EXPECT_EQ(Sent(), c.stops ? std::vector<std::string>{"stop_practice []"} : std::vector<std::string>{});
  }
  session.flags.busy = 0;
  // The case above with a fourth element of 0 left busy unchanged. With 3 there, busy goes from 0
  // to 1.
  Hero("get_continue_practice_info", "[0,0,[],3,0]");
  EXPECT_EQ(session.flags.busy, 1);
}

TEST_F(HeroMissionReplies, WarReportsShowTheSweptMissionExperienceDropsAndRewards) {
  // Both items are in the reward's drop list, but only 仙草 is expected on the drop line, so 502
  // with its second value 10003 is left out.
  SetGameTable("Items", R"({"501":["仙草",1],"502":["铁矿",10003]})");
  // The reward's first value, 200, names the mission from slot 7 of this entry. In the second case
  // 300 is not in the table, so the name comes out empty.
  SetGameTable("Missions", R"({"200":[20,0,0,0,0,0,0,"英雄关"]})");
  struct Case {
    const char* name;
    std::string report, reward;
    std::vector<std::string> logged;
  } cases[] = {
      {"experience, a shown drop, ingots and blessing",
       "[[[12345,100],[77,50],[999,5]],[],0]",
       "[200,300,2,40,[[501,1],[502,1]],[],10,0,0,0]",
       {"[副本]扫荡副本:英雄关,剩余背包空格:5", "[副本][hero]经验+100;[孙悟空]经验+50;[]经验+5;",
        "[副本]掉落物品：[仙草];", "[副本]副本奖励:铜钱+300;阅历+40;元宝+2;祝福:铜钱+10%;"}},
      {"nothing shown but the rewards, an unknown mission",
       "[[],[],0]",
       "[300,300,0,40,[[502,1]],[],0,0,0,0]",
       {"[副本]扫荡副本:,剩余背包空格:5", "[副本]副本奖励:铜钱+300;阅历+40;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    // The 5 at the end of the notify body appears as the remaining bag spaces in the first log
    // line. In the first reward, slot 1 gives 铜钱+300, slot 3 阅历+40, slot 2 元宝+2 and slot 6 the 10%
    // blessing. The second case has 0 in slots 2 and 6, and those parts are dropped.
    Hero("notify", "[9,[" + c.report + "],[" + c.reward + "],5]");
    EXPECT_EQ(LogLines(), c.logged);
  }
}

// The walk with a start request of two values, as a later client's
// description gives it.
class HeroMissionWalk : public DownloadedSweepsTest {
 protected:
  void SetUp() override {
    DownloadedSweepsTest::SetUp();
    // Towns in file order; town 7's key lies outside 4..50.
    SetGameTable("Towns", R"({"1":[0,0,{},3],"4":[0,0,{},4],"7":[0,0,{},60],"6":[0,0,{},6],"5":[0,0,{},5]})");
    SessionContext& session = Session();
    session.settings.autoHeroMission = true;
    session.settings.heroMissionStartTown = 4;
    // Every start request is answered as a started sweep, the same [3,900] the reply cases use.
    server->On("Mod_HeroMission_Base", "start_practice").Reply("Mod_HeroMission_Base", "start_practice", "[3,900]");
  }

  // The lists of the towns asked, in order; later asks get no answer.
  void Lists(const std::vector<std::string>& lists) {
    // Each Once answers one list request in turn. There is no catch-all On, so a request past the
    // given lists waits unanswered.
    for (const std::string& list : lists) {
      server->Once("get_hero_mission_list")
          .Reply("Mod_HeroMission_Base", "get_hero_mission_list", "[" + list + ",0,0,0]");
    }
  }
};

TEST_F(HeroMissionWalk, TheTownsOfTheHeroKeysInFileOrder) {
  // Towns whose fourth value lies in 4..50 are kept, in file order, by key: 1 (3) and 7 (60) drop
  // out, leaving 4, 6, 5. In the second table 2 (50) is kept and 3 (51) is not, so both bounds are
  // inclusive.
  EXPECT_EQ(ListHeroMissionTowns(), (std::vector<int32_t>{4, 6, 5}));
  SetGameTable("Towns", R"({"2":[0,0,{},50],"3":[0,0,{},51],"8":[0,0,{},4]})");
  EXPECT_EQ(ListHeroMissionTowns(), (std::vector<int32_t>{2, 8}));
}

// A run that starts nothing is expected to set the day done only once no town is left to ask: an
// empty list or an unanswered request leaves it at 0. When a sweep starts, the 1 in start_practice
// [6,1] goes with sellDrops being on in that case.
TEST_F(HeroMissionWalk, SweepsTheFirstSweepableTownOrMarksTheDayDone) {
  struct Case {
    const char* name;
    int32_t startTown;
    bool sellDrops;
    std::vector<std::string> lists;
    std::vector<std::string> sent;
    int32_t done;
  } cases[] = {
      {"a start town above all", 99, false, {}, {}, 1},
      {"an empty first list", 4, false, {"[]"}, {"get_hero_mission_list [4]"}, 0},
      {"a mission not open yet", 4, false, {"[[300,1,0,0],[301,1,0,1]]"}, {"get_hero_mission_list [4]"}, 1},
      {"none sweepable in the first town",
       4,
       true,
       {"[[300,0,0,1]]", "[[400,0,0,1],[401,1,0,1]]"},
       {"get_hero_mission_list [4]", "get_hero_mission_list [6]", "start_practice [6,1]", "quickly []"},
       0},
      {"the second town unanswered",
       4,
       false,
       {"[[300,0,0,1]]"},
       {"get_hero_mission_list [4]", "get_hero_mission_list [6]"},
       0},
      // Town 5 comes after town 6 in the file but lies below the start.
      {"no town left", 6, false, {"[[400,0,0,1]]"}, {"get_hero_mission_list [6]"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    // Each case starts from a day not done and no cooldown, so only the case's own values steer
    // the walk.
    session.flags.heroMissionsDone = 0;
    session.countdowns[warCooldown] = 0;
    session.settings.heroMissionStartTown = c.startTown;
    session.settings.heroMissionSellDrops = c.sellDrops;
    Lists(c.lists);
    RunHeroMissions(session);
    // Sent waits until the expected number of requests has arrived, or about two seconds, so a
    // slow answer does not pass as a missing request.
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(session.flags.heroMissionsDone, c.done);
  }
}

// Power and extra power are added, and 3 + 2 = 5 is enough while 4 is not. A cooldown left or a
// day done holds the walk back. With a start time, 22:59 waits and 23:00 asks; a time without a
// colon is expected not to hold back at all.
TEST_F(HeroMissionWalk, GatesOfPowerCooldownDayAndTime) {
  struct Case {
    const char* name;
    int32_t power, extraPower, cooldown, done;
    const char* time;  // nullptr: untimed
    int hour, minute;
    bool asks;
  } cases[] = {
      {"power and extra power make 5", 3, 2, 0, 0, nullptr, 12, 0, true},
      {"power 4", 4, 0, 0, 0, nullptr, 12, 0, false},
      {"a sweep's time left", 100, 0, 1, 0, nullptr, 12, 0, false},
      {"the day done", 100, 0, 0, 1, nullptr, 12, 0, false},
      {"before the start time", 100, 0, 0, 0, "23:00", 22, 59, false},
      {"at the start time", 100, 0, 0, 0, "23:00", 23, 0, true},
      {"a time without a colon", 100, 0, 0, 0, "2300", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.player.power = c.power;
    session.player.extraPower = c.extraPower;
    session.countdowns[warCooldown] = c.cooldown;
    session.flags.heroMissionsDone = c.done;
    session.settings.heroMissionTimed = c.time != nullptr;
    session.settings.heroMissionTime = c.time ? c.time : "";
    clock.SetUtc(2013, 11, 18, c.hour, c.minute, 0);
    // One empty list answers the one ask, so a run that passes the gates sends exactly that
    // request.
    Lists({"[]"});
    RunHeroMissions(session);
    EXPECT_EQ(Sent(), c.asks ? std::vector<std::string>{"get_hero_mission_list [4]"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace yz::test
