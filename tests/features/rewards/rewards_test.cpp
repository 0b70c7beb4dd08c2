// Daily rewards: the super-gift notice and the routine that claims what is
// pending, against the fake game server.

#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

// The arena gift notice and the feast notice are matched by their text.
constexpr const char* kArenaNotice = "你在竞技场[排名第3]获得超级礼包";
constexpr const char* kFeastNotice = "酒足饭饱后，你获得精力充沛效果";

class Rewards : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    // The routine and claims only act with this setting on; the cases turn it off where they need
    // to.
    Session().settings.autoClaimRewards = true;
    server->On("player_get_super_gift")
        .Reply("Mod_Item_Base", "player_get_super_gift", "[" + Status("Item.ACTION_SUCCESS") + "]");
    server->On("get_player_camp_salary")
        .Reply("Mod_Player_Base", "get_player_camp_salary", "[" + Status("Player.ACTION_SUCCESS") + ",300]");
  }

  // Each entry of the push is id, two zeros and the message text.
  void Notice(const std::string& entries) { Push("Mod_Notify_Base", "update_player_super_gift", "[" + entries + "]"); }
};

TEST_F(Rewards, NoticesAreLoggedRecordedAndClaimed) {
  struct Case {
    const char* name;
    std::string entries;
    bool autoClaim;
    std::vector<std::string> logged;
    int32_t giftId;
    int32_t giftPending;
    int32_t heroMissionsDone;  // before: 1
    std::vector<std::string> claims;
  } cases[] = {
      {"the arena's gift",
       std::string("[[7,0,0,\"") + kArenaNotice + "\"]]",
       true,
       {std::string("[通知]") + kArenaNotice},
       7,
       1,
       1,
       {"player_get_super_gift [7]"}},
      {"the feast ends the hero missions' stop",
       std::string("[[8,0,0,\"") + kFeastNotice + "\"]]",
       true,
       {std::string("[通知]") + kFeastNotice},
       8,
       0,
       0,
       {"player_get_super_gift [8]"}},
      {"arena and feast in one message",
       std::string("[[9,0,0,\"") + kArenaNotice + kFeastNotice + "\"]]",
       true,
       {std::string("[通知]") + kArenaNotice + kFeastNotice},
       9,
       1,
       1,
       {"player_get_super_gift [9]"}},
      {"a message of 0 with the arena in a later entry",
       std::string("[[10,0,0,\"0\"],[11,0,0,\"") + kArenaNotice + "\"]]",
       true,
       {},
       10,
       1,
       1,
       {}},
      {"setting off: logged, not claimed",
       std::string("[[12,0,0,\"") + kArenaNotice + "\"]]",
       false,
       {std::string("[通知]") + kArenaNotice},
       12,
       1,
       1,
       {}},
      {"no entry at all", "[]", true, {}, 0, 0, 1, {}},
  };
  // Across the cases, the first entry gives the gift id. An arena text leaves the gift pending.
  // The feast text clears both the pending gift and the hero-missions stop, unless arena text is
  // also present. A message of "0" logs and claims nothing, even with arena text in a later entry.
  // An empty list leaves the id at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.settings.autoClaimRewards = c.autoClaim;
    // Reset for each case, because the cases share one session.
    session.flags.superGiftPending = 0;
    session.flags.heroMissionsDone = 1;
    ClearLog();
    Notice(c.entries);
    // Asks for as many requests as the case expects; zero for cases that claim nothing.
    EXPECT_EQ(Sent(c.claims.size()), c.claims);
    // A claim that went out is answered by the item module's own success line.
    std::vector<std::string> logged = c.logged;
    if (!c.claims.empty()) logged.push_back("[竞技]领取奖励成功");
    EXPECT_EQ(LogLines(), logged);
    EXPECT_EQ(session.runState.superGiftId, c.giftId);
    EXPECT_EQ(session.flags.superGiftPending, c.giftPending);
    EXPECT_EQ(session.flags.heroMissionsDone, c.heroMissionsDone);
  }
}

TEST_F(Rewards, AGiftIdGivenAsDigitsIsThatNumber) {
  // An id given as the digits "42" is read as 42. The plain message is still claimed, since the
  // setting is on.
  OnNotifyUpdatePlayerSuperGift(Session(), Json::Parse(R"([[["42",0,0,"你好"]]])"));
  EXPECT_EQ(Session().runState.superGiftId, 42);
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"player_get_super_gift [42]"}));
}

TEST_F(Rewards, AMistypedNoticeChangesNothing) {
  Session().runState.superGiftId = 3;
  // An id given as a list leaves the id, the flag and the log unchanged.
  OnNotifyUpdatePlayerSuperGift(Session(), Json::Parse(std::string(R"([[[[1],0,0,")") + kArenaNotice + "\"]]]"));
  EXPECT_EQ(Session().runState.superGiftId, 3);
  EXPECT_EQ(Session().flags.superGiftPending, 0);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(Rewards, TheRoutineClaimsEachPendingRewardOnce) {
  SessionContext& session = Session();
  session.flags.campSalaryPending = 1;
  session.flags.superGiftPending = 1;
  session.runState.superGiftId = 5;
  session.flags.dayStonePending = 1;
  RunDailyRewards(session);
  // The second run finds every flag lowered and sends nothing.
  RunDailyRewards(session);
  EXPECT_EQ(Sent(3),
            (std::vector<std::string>{"get_player_camp_salary []", "player_get_super_gift [5]", "get_day_stone [0]"}));
  EXPECT_EQ(session.flags.campSalaryPending, 0);
  EXPECT_EQ(session.flags.superGiftPending, 0);
  EXPECT_EQ(session.flags.dayStonePending, 0);
  // The gift id stays 5 after its claim.
  EXPECT_EQ(session.runState.superGiftId, 5);
  // The day-stone claim adds no log line.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[奖励]领取工资:300", "[竞技]领取奖励成功"}));
}

TEST_F(Rewards, AGiftWithoutAnIdWaitsAndNothingIsClaimedWithTheSettingOff) {
  SessionContext& session = Session();
  session.flags.superGiftPending = 1;
  // With no gift id set, the pending gift stays raised and nothing is sent.
  RunDailyRewards(session);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(session.flags.superGiftPending, 1);

  // With the setting off, the flags stay raised even though an id is set.
  session.settings.autoClaimRewards = false;
  session.flags.campSalaryPending = 1;
  session.runState.superGiftId = 5;
  RunDailyRewards(session);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(session.flags.campSalaryPending, 1);
  EXPECT_EQ(session.flags.superGiftPending, 1);
}

TEST_F(Rewards, ANewLoginDuringAClaimEndsTheRoutineAndKeepsItsFlags) {
  SessionContext& session = Session();
  session.flags.campSalaryPending = 1;
  session.flags.superGiftPending = 1;
  session.runState.superGiftId = 5;
  // The fresh session gets its own raised flags, and the old routine must not lower them.
  NewLoginOnReply("Mod_Player_Base", "get_player_camp_salary", [](SessionContext& fresh) {
    fresh.flags.campSalaryPending = 1;
    fresh.flags.superGiftPending = 1;
    fresh.runState.superGiftId = 6;
  });
  RunDailyRewards(session);
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"get_player_camp_salary []"}));
  // The flags read here come from the new session, not from the one passed to the routine.
  EXPECT_EQ(CurrentSession().flags.campSalaryPending, 1);
  EXPECT_EQ(CurrentSession().flags.superGiftPending, 1);
}

TEST_F(Rewards, AnUnansweredClaimStillLowersItsFlag) {
  // The request is never answered, yet its flag is still lowered.
  server->On("get_player_camp_salary").After(1);  // no answer
  Session().flags.campSalaryPending = 1;
  RunDailyRewards(Session());
  EXPECT_EQ(Session().flags.campSalaryPending, 0);
}

}  // namespace
}  // namespace yz::test
