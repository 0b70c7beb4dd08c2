// The main-line sweep routine: when it starts a sweep, of which mission and
// with how much power.

#include <string>
#include <vector>

#include "features/sweeps/sweeps_fixture.h"

namespace yz::test {
namespace {

class MainLineSweep : public SweepsTest {
 protected:
  void SetUp() override {
    SweepsTest::SetUp();
    // The player's town key 7 matches town 5's fourth value, which is why the sections request
    // below carries 5.
    SetGameTable("Towns", R"({"3":[0,0,{},2],"5":[0,0,{},7]})");
    SessionContext& session = Session();
    session.player.townKey = 7;
    AutoPlaySettings& settings = session.settings;
    settings.autoMainMission = true;
    settings.mainMissionHighest = true;
    settings.mainMissionReservePower = 100;
    settings.mainMissionRunPower = 105;
    // Missions 100 and 101 have 1 in their second slot and 102 does not. With mainMissionHighest
    // set, the last of those with 1, 101, is the one swept.
    server->On("get_sections").Reply("Mod_Mission_Base", "get_sections", "[[[100,1,0,0],[101,1,0,0],[102,0,0,0]]]");
  }

  std::vector<std::string> Run() {
    RunMainLineSweep(Session());
    return Sent();
  }
};

// The expected power fits the amount above the 100 reserve taken down to a multiple of five: 106 −
// 100 = 6 sends 5, and 150 + 20 − 100 = 70 sends 70. The third start value follows sellDrops as 0
// or 1.
TEST_F(MainLineSweep, SweepsTheLastPassedMissionWithThePowerAboveTheReserve) {
  struct Case {
    int32_t power, extraPower;
    bool sellDrops;
    std::string start;
  } cases[] = {
      {106, 0, false, "start_practice [101,5,0]"},
      {150, 20, true, "start_practice [101,70,1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Session().player.power = c.power;
    Session().player.extraPower = c.extraPower;
    Session().settings.mainMissionSellDrops = c.sellDrops;
    ClearLog();
    EXPECT_EQ(Run(), (std::vector<std::string>{"get_sections [5]", "get_practice_info [101]", c.start, "quickly [0]"}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"[副本]主线副本扫荡开始"});
  }
}

// Power must be above the run power, not equal to it. Above the run power, less than 5 over the
// reserve (104 − 100 = 4) is logged and nothing is sent. A sections list without a passed mission
// logs after asking, and no highest mode with mission id 0 logs without asking.
TEST_F(MainLineSweep, NothingStartsWithoutPowerMissionOrTime) {
  struct Case {
    const char* name;
    int32_t power;
    int32_t runPower;
    int32_t cooldown;
    bool highest;
    int32_t missionId;
    std::string sections;
    std::vector<std::string> sent;
    std::vector<std::string> logged;
  } cases[] = {
      {"power at the run power", 105, 105, 0, true, 0, "", {}, {}},
      {"a sweep's time still running", 200, 105, 1, true, 0, "", {}, {}},
      {"a run power below the reserve leaves less than 5",
       104,
       90,
       0,
       true,
       0,
       "",
       {},
       {"[副本]主线体力不足5点,不扫荡"}},
      {"no passed mission",
       200,
       105,
       0,
       true,
       0,
       "[[[100,0,0,0]]]",
       {"get_sections [5]"},
       {"[副本]未取到最高挂机副本"}},
      {"no mission chosen", 200, 105, 0, false, 0, "", {}, {"[副本]未设置主线副本,不扫荡"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.player.power = c.power;
    session.settings.mainMissionRunPower = c.runPower;
    session.countdowns[warCooldown] = c.cooldown;
    session.settings.mainMissionHighest = c.highest;
    session.settings.mainMissionId = c.missionId;
    if (!c.sections.empty()) server->On("get_sections").Reply("Mod_Mission_Base", "get_sections", c.sections);
    ClearLog();
    EXPECT_EQ(Run(), c.sent);
    EXPECT_EQ(LogLines(), c.logged);
  }
}

// A chosen mission id skips the sections request. At 21:59 against a 22:00 start nothing is sent;
// at 22:00 the 10 above the reserve is used.
TEST_F(MainLineSweep, TheChosenMissionAndTheStartTimeGate) {
  SessionContext& session = Session();
  session.player.power = 110;
  session.settings.mainMissionHighest = false;
  session.settings.mainMissionId = 88;
  session.settings.mainMissionTimed = true;
  session.settings.mainMissionTime = "22:00";
  clock.SetUtc(2013, 11, 18, 21, 59, 0);
  EXPECT_EQ(Run(), std::vector<std::string>{});
  clock.SetUtc(2013, 11, 18, 22, 0, 0);
  EXPECT_EQ(Run(), (std::vector<std::string>{"get_practice_info [88]", "start_practice [88,10,0]", "quickly [0]"}));
}

}  // namespace
}  // namespace yz::test
