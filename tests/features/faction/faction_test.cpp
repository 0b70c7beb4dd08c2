// Faction activities: incense, the seven-star seal and the faction replies.

#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

using FactionReplies = ServiceReplyTest;

TEST_F(FactionReplies, TheIncenseKindFollowsTheVipLevel) {
  struct Case {
    // Each case is VIP level, chosen kind and expected kind. VIP 0 gets kind 1 for both choices,
    // VIP 1 keeps kind 2 but falls back to 1 for kind 3, and VIP 2 keeps kind 3.
    int32_t vip, chosen, kind;
  } cases[] = {{0, 3, 1}, {1, 3, 1}, {1, 2, 2}, {2, 3, 3}, {0, 2, 1}};
  for (const Case& c : cases) EXPECT_EQ(IncenseKind(c.vip, c.chosen), c.kind) << c.vip << " " << c.chosen;
}

TEST_F(FactionReplies, OutcomesAreLogged) {
  const std::string success = Status("Faction.SUCCESS");
  // Seven replies yield five log lines, because an empty reply and a reply whose status is a
  // string log nothing.
  DispatchFactionReply(session, "incense", Json::Parse("[" + success + "]"));
  // YES is not SUCCESS, so the incense counts as failed.
  DispatchFactionReply(session, "incense", Json::Parse("[" + Status("Faction.YES") + "]"));
  DispatchFactionReply(session, "join_eat", Json::Parse("[" + success + "]"));
  DispatchFactionReply(session, "join_eat", Json::Parse("[9]"));
  DispatchFactionReply(session, "join_seal_satan", Json::Parse("[9]"));
  DispatchFactionReply(session, "incense", Json::Parse("[]"));
  DispatchFactionReply(session, "incense", Json::Parse("[\"0\"]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[帮派]祭神成功", "[帮派]祭神失败", "[帮派]吃仙宴成功",
                                                  "[帮派]吃仙宴失败9", "[帮派]加入封魔失败9"}));
  // A failed join leaves the seal flag unset.
  EXPECT_EQ(session.flags.sealSatanJoined, 0);
}

TEST_F(FactionReplies, JoiningTheSealOrBeingInItSetsTheFlag) {
  // A fresh join and an existing membership both set the flag, each with its own log line.
  for (const char* status : {"Faction.JOIN_SUCCESS", "Faction.IS_JOIN"}) {
    session.flags.sealSatanJoined = 0;
    DispatchFactionReply(session, "join_seal_satan", Json::Parse("[" + Status(status) + "]"));
    EXPECT_EQ(session.flags.sealSatanJoined, 1) << status;
  }
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[帮派]加入封魔成功", "[帮派]已经加入封魔"}));
}

TEST_F(FactionReplies, TheFactionsOwnDataIsKept) {
  // This entry holds fifteen values. The fourteen-value entry below is ignored, so the id stays
  // 77.
  const std::string fifteen = R"([[[77,"青云",0,0,0,0,0,0,0,0,0,0,0,0,0]]])";
  DispatchFactionReply(session, "my_faction_info", Json::Parse(fifteen));
  EXPECT_EQ(session.player.factionId, 77);
  EXPECT_EQ(session.player.factionName, "青云");
  DispatchFactionReply(session, "my_faction_info", Json::Parse(R"([[[78,"短",0,0,0,0,0,0,0,0,0,0,0,0]]])"));
  EXPECT_EQ(session.player.factionId, 77);

  DispatchFactionReply(session, "member_list", Json::Parse(R"([[[1,"甲"],[2,"乙"]]])"));
  EXPECT_EQ(session.runState.factionMembers.ToText(), R"([[1,"甲"],[2,"乙"]])");
  // An empty reply clears the stored member list instead of keeping the old one.
  DispatchFactionReply(session, "member_list", Json::Parse("[]"));
  EXPECT_TRUE(session.runState.factionMembers.IsEmpty());
}

class FactionRoutines : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.player.nickname = "小明";
    session.settings.autoSevenStarSeal = true;
    // is_can_join_activity answers YES and join_seal_satan answers JOIN_SUCCESS unless a test
    // overrides them.
    server->On("is_can_join_activity")
        .Reply("Mod_Faction_Base", "is_can_join_activity", "[" + Status("Faction.YES") + "]");
    server->On("join_seal_satan")
        .Reply("Mod_Faction_Base", "join_seal_satan", "[" + Status("Faction.JOIN_SUCCESS") + "]");
  }

  // Splits names at commas into one member entry each, so "阿强,小明" gives two entries. When no comma
  // is left, find returns npos and min turns it into the string's end, so the last name is still
  // taken.
  void Members(const std::string& names) {
    std::string entries;
    // The <= bound lets an empty string, or a trailing comma, yield one entry with an empty name.
    for (std::size_t start = 0; start <= names.size();) {
      const std::size_t comma = std::min(names.find(',', start), names.size());
      if (!entries.empty()) entries += ",";
      entries += "[1,\"" + names.substr(start, comma - start) + "\",0,0,0]";
      start = comma + 1;
    }
    server->On("seal_satan_member_list").Reply("Mod_Faction_Base", "seal_satan_member_list", "[[" + entries + "]]");
  }
};

TEST_F(FactionRoutines, TheSealIsJoinedUnlessThePlayerIsAMember) {
  // Membership needs an exact name match. "小明明" contains the nickname but is not it, so the join
  // goes out; apostrophes and slashes are compared as they are.
  struct Case {
    const char* name;
    const char* nickname;
    const char* members;
    bool joinSent;
  } cases[] = {
      {"the exact name", "小明", "阿强,小明", false},
      {"a longer name that holds the nickname", "小明", "小明明", true},
      {"a nickname with an apostrophe", "O'Neil", "O'Neil", false},
      {"a nickname with a slash", "a/b", "a/b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.player.nickname = c.nickname;
    session.flags.sealSatanJoined = 0;
    Members(c.members);
    RunSevenStarSeal(session);
    std::vector<std::string> expected = {"is_can_join_activity []", "seal_satan_member_list []"};
    if (c.joinSent) expected.push_back("join_seal_satan []");
    EXPECT_EQ(Sent(expected.size()), expected);
    // The flag ends set whether the player was already listed or the join succeeded.
    EXPECT_EQ(session.flags.sealSatanJoined, 1);
  }
  // Joined: nothing more this session.
  RunSevenStarSeal(Session());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FactionRoutines, ANewLoginWhileTheMembersAreListedEndsTheRoutine) {
  Members("阿强");
  // A login arriving with the member list ends the routine before any join.
  NewLoginOnReply("Mod_Faction_Base", "seal_satan_member_list");
  RunSevenStarSeal(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"is_can_join_activity []", "seal_satan_member_list []"}));
}

// The notice that opens the feast joins it and, when the same notice says
// the player has eaten, refreshes the player's values; a login during the
// join's wait brings another account, whose values are not asked for.
TEST_F(FactionRoutines, TheFeastNoticeAsksNothingOfASessionThatReplacedIt) {
  server->On("join_eat").Reply("Mod_Faction_Base", "join_eat", "[" + Status("Faction.SUCCESS") + "]");
  NewLoginOnReply("Mod_Faction_Base", "join_eat");
  Push("Mod_Player_Base", "receive_player_delay_notify_message", R"([[["帮派仙宴活动已经开启",0],["酒足饭饱",0]]])");
  // Up to two requests are awaited but only the join arrives, so the replacing session's values
  // are never asked for.
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"join_eat []"}));
}

TEST_F(FactionRoutines, ARefusedCanJoinAsksNoFurther) {
  // SUCCESS is not the YES this check needs, so the routine stops after the first request and
  // marks the last action as failed.
  server->On("is_can_join_activity")
      .Reply("Mod_Faction_Base", "is_can_join_activity", "[" + Status("Faction.SUCCESS") + "]");
  Members("小明");
  RunSevenStarSeal(Session());
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"is_can_join_activity []"}));
  EXPECT_EQ(Session().runState.lastActionOk, 0);
  EXPECT_EQ(Session().flags.sealSatanJoined, 0);
}

TEST_F(FactionRoutines, IncenseIsOfferedEveryPassWhileTheLoginsCountAllows) {
  server->On("Mod_Faction_Base", "incense").Reply("Mod_Faction_Base", "incense", "[" + Status("Faction.SUCCESS") + "]");
  SessionContext& session = Session();
  session.settings.autoFactionIncense = true;
  // Kind 3 with VIP 1 resolves to kind 1, as the request value shows.
  session.settings.factionIncenseKind = 3;
  session.player.vipLevel = 1;
  // With no incense left, nothing is sent. With one left, both following passes offer incense.
  session.counters.factionIncenseLeft = 0;
  RunFactionIncense(session);
  EXPECT_TRUE(Sent().empty());
  session.counters.factionIncenseLeft = 1;
  RunFactionIncense(session);
  RunFactionIncense(session);
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"incense [1]", "incense [1]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[帮派]祭神成功", "[帮派]祭神成功"}));
}

}  // namespace
}  // namespace yz::test
