/*
 * Checks how the player handlers for the war cooldown and camp salary replies change a session.
 * The war cooldown reply's single number always lands in the general war slot, and the kind stored
 * in runState beforehand picks a second slot. The salary reply's first number picks the log line
 * and whether the pending flag is cleared.
 */
#include "player_test_fixture.h"

namespace yz::test {
namespace {

using PlayerWarCooldownTest = PlayerReplyTest;

TEST_F(PlayerWarCooldownTest, TheKindChoosesTheSecondSlot) {
  struct Case {
    int32_t kind;
    const char* body;
    int32_t warCooldown;
    CountdownSlot slot;
    // The value expected in the chosen slot. For kind 23, a 5 becomes 7 while 0, -1 and 2147483647
    // are kept as they are. Kinds with no slot of their own, such as 0 and 99, fall to
    // missionWarCooldown, and the body 9.7 is stored as 9.
    int32_t slotValue;
    std::string log;
  } cases[] = {
      {19, "[30]", 30, towerCooldown, 30, ""},
      {13, "[45]", 45, missionWarCooldown, 45, ""},
      {17, "[12]", 12, peachCooldown, 12, ""},
      {20, "[8]", 8, zodiacCooldown, 8, ""},
      {0, "[9]", 9, missionWarCooldown, 9, ""},
      {99, "[9.7]", 9, missionWarCooldown, 9, ""},
      {23, "[5]", 5, campWarCooldown, 7, Logged({"[阵营]7秒后继续"})},
      {23, "[0]", 0, campWarCooldown, 0, Logged({"[阵营]0秒后继续"})},
      {23, "[-1]", -1, campWarCooldown, -1, Logged({"[阵营]-1秒后继续"})},
      {23, "[2147483647]", 2147483647, campWarCooldown, 2147483647, Logged({"[阵营]2147483647秒后继续"})},
  };
  for (const Case& c : cases) {
    // Each case uses a new SessionContext, so a slot written by an earlier case cannot satisfy a
    // later check.
    SessionContext fresh;
    fresh.runState.warCdKind = c.kind;
    ClearLog();
    DispatchPlayerReply(fresh, "get_player_war_cd_time", Json::Parse(c.body));
    EXPECT_EQ(fresh.countdowns[warCooldown], c.warCooldown) << c.kind << " " << c.body;
    EXPECT_EQ(fresh.countdowns[c.slot], c.slotValue) << c.kind << " " << c.body;
    EXPECT_EQ(LogText(), c.log) << c.kind << " " << c.body;
    // The handler reads the kind without resetting it.
    EXPECT_EQ(fresh.runState.warCdKind, c.kind);
  }
}

TEST_F(PlayerWarCooldownTest, EmptyOrMistypedAnswerKeepsTheSlots) {
  session.runState.warCdKind = 19;
  session.countdowns[warCooldown] = 4;
  session.countdowns[towerCooldown] = 6;
  // Neither an empty array nor a string in place of the number moves the slots from 4 and 6.
  Player("get_player_war_cd_time", "[]");
  Player("get_player_war_cd_time", "[\"30\"]");
  EXPECT_EQ(session.countdowns[warCooldown], 4);
  EXPECT_EQ(session.countdowns[towerCooldown], 6);
}

TEST_F(PlayerWarCooldownTest, CampSalaryOutcomeByNamedConstants) {
  struct Case {
    const char* body;
    std::string log;
    int32_t pendingAfter;
  } cases[] = {
      {"[75,500]", Logged({"[奖励]领取工资:500"}), 0},
      {"[76,0]", Logged({"[奖励]领取工资失败,已接领取过"}), 0},
      {"[77,0]", Logged({"[奖励]领取工资失败,未到等级"}), 1},
      {"[78,0]", Logged({"[奖励]领取工资失败"}), 1},
      // The warning codes are not outcomes of a claim.
      {"[71,500]", Logged({"[奖励]领取工资失败,71"}), 1},
      {"[79,0]", Logged({"[奖励]领取工资失败,79"}), 1},
      {"[75]", "", 1},
      {"[75,\"500\"]", "", 1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    // Starting at 1 tells a case that clears the flag (75, 76) from one that keeps it (77, 78, the
    // warning codes, and a short or mistyped body).
    fresh.flags.campSalaryPending = 1;
    ClearLog();
    DispatchPlayerReply(fresh, "get_player_camp_salary", Json::Parse(c.body));
    EXPECT_EQ(LogText(), c.log) << c.body;
    EXPECT_EQ(fresh.flags.campSalaryPending, c.pendingAfter) << c.body;
  }
}

}  // namespace
}  // namespace yz::test
