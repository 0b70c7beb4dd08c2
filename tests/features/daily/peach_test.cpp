// Peach picking: the reserve, the peach cooldown and the pick's outcome.

#include <string>
#include <vector>

#include "engine/account_settings.h"
#include "features/daily/daily_fixture.h"

namespace yz::test {
namespace {

// Module name that the fixture's stubbed replies use for player_info, peach_info and get_peach, so
// those replies reach the peach handlers.
constexpr const char* kModule = "Mod_GetPeach_Base";

using PeachReplies = ServiceReplyTest;

// Each case sends one get_peach body through the handler and expects exactly one log line, or
// none. The last body has only two values after the status, and the handler drops it without
// logging anything. The peach_info checks then show that the second value is stored as
// peachesLeft, and that a reply too short to hold that value leaves the count alone.
TEST_F(PeachReplies, APickLogsItsOutcome) {
  struct Case {
    std::string body;
    // A null line means the case expects an empty log.
    const char* line;  // nullptr: ignored
  } cases[] = {
      {WithStatus("GetPeach.SUCCESS", "35,[],0"), "[仙桃]摘取成功，经验+35"},
      {WithStatus("GetPeach.SUCCESS", "0,[],0"), "[仙桃]摘取失败，未战胜"},
      {WithStatus("GetPeach.FAILURE", "0,[],0"), "[仙桃]摘取失败,元宝不足"},
      {WithStatus("GetPeach.NOT_ENOUGH_PEACH_COUNT", "0,[],0"), "[仙桃]没有仙桃可摘"},
      {WithStatus("GetPeach.WAR_CD", "0,[],0"), "[仙桃]摘取失败"},
      {WithStatus("GetPeach.SUCCESS", "35,[]"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The log is cleared for each case, so a line left over from an earlier case cannot satisfy
    // the current one.
    ClearLog();
    DispatchGetPeachReply(session, "get_peach", Json::Parse(c.body));
    EXPECT_EQ(LogLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
  // "[0,4,0]" gives 4 from its second value. The one-value "[0]" that follows must keep that 4.
  DispatchGetPeachReply(session, "peach_info", Json::Parse("[0,4,0]"));
  EXPECT_EQ(session.counters.peachesLeft, 4);
  DispatchGetPeachReply(session, "peach_info", Json::Parse("[0]"));
  EXPECT_EQ(session.counters.peachesLeft, 4);
}

class PeachPicking : public ServiceRoutineTest {
 protected:
  // Every test starts from a pass that is willing to pick. Picking and formation are on, 3 peaches
  // are left, the server confirms 3, there is no cooldown, and a pick succeeds for 35 experience.
  // Tests change the peach count or the cooldown by registering new replies through Peaches and
  // Cooldown.
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.settings.autoPeach = true;
    session.settings.autoFormation = true;
    session.counters.peachesLeft = 3;
    server->On("player_info").Reply(kModule, "player_info", "[0,0,0]");
    server->On("get_peach").Reply(kModule, "get_peach", WithStatus("GetPeach.SUCCESS", "35,[],0"));
    Peaches(3);
    Cooldown(0);
  }
  // Re-registers the peach_info reply with `left` as the confirmed count. For example, Peaches(4)
  // replies "[0,4,0]".
  void Peaches(int32_t left) {
    server->On("peach_info").Reply(kModule, "peach_info", "[0," + std::to_string(left) + ",0]");
  }
  // Registers the cooldown reply under Mod_Player_Base with the given seconds as its only value.
  void Cooldown(int32_t seconds) {
    server->On("get_player_war_cd_time")
        .Reply("Mod_Player_Base", "get_player_war_cd_time", "[" + std::to_string(seconds) + "]");
  }
};

TEST_F(PeachPicking, OnePeachIsPickedWithThePeachFormation) {
  // Two formation plans are set, keyed "1" and "9". After the run, the pass is expected to have
  // switched currentFormationPlan to kPeachFormationPlan.
  Session().settings.formationPlans = Json::Parse(R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1],)"
                                                  R"("9":[true,5,101,-1,-1,-1,-1,-1,-1,-1,-1]})");
  RunPeachPicking(Session());
  const std::vector<std::string> sent = Sent(6);
  // Only the first four requests and the last one are pinned. The two requests between them belong
  // to the formation switch and are not checked here.
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
            (std::vector<std::string>{"peach_info []", "player_info []", "get_player_war_cd_time [17]",
                                      "super_deploy_list []"}));
  EXPECT_EQ(sent.back(), "get_peach []");
  EXPECT_EQ(Session().runState.currentFormationPlan, kPeachFormationPlan);
  EXPECT_EQ(LogLines().back(), "[仙桃]摘取成功，经验+35");
}

// When the local count is already at the reserve, the pass sends nothing at all. When the local
// count of 3 is above the reserve of 1 but peach_info confirms only 1, the pass sends the info and
// player_info and then stops short of get_peach.
TEST_F(PeachPicking, TheReserveIsLeftUnpicked) {
  struct Case {
    const char* name;
    int32_t reserve, before, confirmed;
    std::vector<std::string> actions;
  } cases[] = {
      {"at the reserve nothing is sent", 2, 2, 2, {}},
      {"the info brings the count down to the reserve", 1, 3, 1, {"peach_info", "player_info"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().settings.peachReserve = c.reserve;
    Session().counters.peachesLeft = c.before;
    Peaches(c.confirmed);
    RunPeachPicking(Session());
    // ActionsOf drops the arguments, so only the order of action names is compared.
    EXPECT_EQ(ActionsOf(Sent(c.actions.size())), c.actions);
  }
}

// A reserve above the box's choices, typed into the account's file, keeps
// that many peaches: nothing is picked while the count is not above it.
TEST_F(PeachPicking, AReserveAboveTheListKeepsThatManyPeaches) {
  // The scratch run directory gives the account settings file a place to live for this test only.
  TempRunDir dir;
  Session().settings.iniPath = AccountSettingsPath("1", "peach");
  // The settings file sets the peach reserve to 3, which the assert after loading confirms.
  WriteFile(Session().settings.iniPath, "[基本设置]\r\n仙桃剩余=3\r\n");
  LoadAccountSettings(Session());
  ASSERT_EQ(Session().settings.peachReserve, 3);
  // Formation is off so that only peach requests are sent. With 3 peaches, nothing is sent. With 4
  // peaches confirmed by the server, the fourth request is the pick.
  Session().settings.autoFormation = false;
  Session().counters.peachesLeft = 3;
  RunPeachPicking(Session());
  EXPECT_TRUE(Sent().empty());
  Session().counters.peachesLeft = 4;
  Peaches(4);
  RunPeachPicking(Session());
  EXPECT_EQ(ActionsOf(Sent(4)).back(), "get_peach");
}

// A positive cooldown from the server stops the pass after the cooldown query and is stored in
// countdowns[peachCooldown]. While that countdown is above 0, the next pass sends nothing.
TEST_F(PeachPicking, TheCooldownHoldsThePickBack) {
  Session().settings.autoFormation = false;
  Cooldown(3);
  RunPeachPicking(Session());
  EXPECT_EQ(ActionsOf(Sent(3)), (std::vector<std::string>{"peach_info", "player_info", "get_player_war_cd_time"}));
  EXPECT_EQ(Session().countdowns[peachCooldown], 3);
  RunPeachPicking(Session());
  EXPECT_TRUE(Sent().empty());
  // The one-second clock brings it back to 0.
  Pump(4000);
  // Four seconds pass against a countdown of 3, yet the value ends at exactly 0. The one-second
  // clock therefore stops at 0 and does not go negative.
  EXPECT_EQ(Session().countdowns[peachCooldown], 0);
  Cooldown(0);
  RunPeachPicking(Session());
  EXPECT_EQ(ActionsOf(Sent(4)).back(), "get_peach");

  // A cooldown below 0 is never counted down: no more picks this session.
  Cooldown(-5);
  // The query returns -5 and that value is stored as is. The clock leaves it at -5 after 3 more
  // seconds, and later passes send nothing.
  RunPeachPicking(Session());
  EXPECT_EQ(ActionsOf(Sent(3)).back(), "get_player_war_cd_time");
  Pump(3000);
  EXPECT_EQ(Session().countdowns[peachCooldown], -5);
  RunPeachPicking(Session());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace yz::test
