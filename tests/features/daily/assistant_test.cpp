// The assistant's daily boxes and the special partner's reply.

#include <string>
#include <vector>

#include "features/daily/daily_fixture.h"

namespace yz::test {
namespace {

// The assistant module's name, used both to match requests and to address replies.
constexpr const char* kModule = "Mod_Assistant_Base";

using AssistantReplies = ServiceReplyTest;

// WithStatus builds a reply from each status name, and each logs its own line. The unknown status
// 88 logs its number; the empty reply logs nothing, so seven replies make six lines.
TEST_F(AssistantReplies, AwardOutcomesAreLogged) {
  for (const char* status : {"Assistant.SUCCESS", "Assistant.NOT_ENOUGH_VIP", "Assistant.NOT_ENOUGH_NUM",
                             "Assistant.PACK_FULL", "Assistant.HAVE_DONE"}) {
    DispatchAssistantReply(session, "get_award", Json::Parse(WithStatus(status)));
  }
  DispatchAssistantReply(session, "get_award", Json::Parse("[88]"));
  DispatchAssistantReply(session, "get_award", Json::Parse("[]"));
  // The special partner's reply adds no log line and leaves the daily quest count unchanged.
  const SessionContext before = session;
  DispatchSpecialPartnerReply(session, "get_partner_info", Json::Parse("[1,2,3]"));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[助手]日常宝箱领取成功", "[助手]日常宝箱领取失败，VIP等级不足",
                                      "[助手]日常宝箱领取失败，完成次数不足", "[助手]日常宝箱领取失败，背包已满",
                                      "[助手]日常宝箱领取失败，已经领过", "[助手]日常宝箱领取失败88"}));
  EXPECT_EQ(session.counters.dailyQuestCount, before.counters.dailyQuestCount);
}

class DailyBoxes : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    // Every get_award request is answered with success.
    server->On(kModule, "get_award").Reply(kModule, "get_award", WithStatus("Assistant.SUCCESS"));
  }
  // Builds an info reply: the completed count, then the nine box states.
  static std::string Info(int32_t count, const std::string& states) {
    return "[" + std::to_string(count) + "," + states + "]";
  }
};

// An info reply sets the daily quest count and claims, in order, each untaken box within reach. At
// count 60, VIP 5 claims boxes 1 to 3 while VIP 6 reaches box 5. A count of 4 claims nothing, and
// count 300 at VIP 10 claims all nine.
TEST_F(DailyBoxes, TheWalkClaimsTheBoxesInReach) {
  const std::string none = "0,0,0,0,0,0,0,0,0";
  struct Case {
    const char* name;
    int32_t count, vip;
    std::string states;
    std::vector<std::string> claimed;
  } cases[] = {
      {"VIP 5 stops at box 4", 60, 5, none, {"get_award [1]", "get_award [2]", "get_award [3]"}},
      {"taken boxes are passed over", 60, 6, "1,1,1,0,0,0,0,0,0", {"get_award [4]", "get_award [5]"}},
      {"below the first threshold", 4, 10, none, {}},
      {"every box",
       300,
       10,
       none,
       {"get_award [1]", "get_award [2]", "get_award [3]", "get_award [4]", "get_award [5]", "get_award [6]",
        "get_award [7]", "get_award [8]", "get_award [9]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().player.vipLevel = c.vip;
    DispatchAssistantReply(Session(), "info", Json::Parse(Info(c.count, c.states)));
    EXPECT_EQ(Sent(c.claimed.size()), c.claimed);
    EXPECT_EQ(Session().counters.dailyQuestCount, c.count);
  }
  // Nine values are no info.
  DispatchAssistantReply(Session(), "info", Json::Parse("[300,0,0,0,0,0,0,0,0]"));
  EXPECT_TRUE(Sent().empty());
}

// A completed count of 31 asks for nothing. At 30 the client asks for info, and at VIP 6 that
// reply claims boxes 1 to 4, logging one line per claim.
TEST_F(DailyBoxes, OnlyACountAtAThresholdAsksForTheInfo) {
  Session().player.vipLevel = 6;
  server->On("info").Reply(kModule, "info", Info(30, "0,0,0,0,0,0,0,0,0"));
  Push(kModule, "complete_number", "[31]");
  EXPECT_TRUE(Sent().empty());
  Push(kModule, "complete_number", "[30]");
  EXPECT_EQ(Sent(5),
            (std::vector<std::string>{"info []", "get_award [1]", "get_award [2]", "get_award [3]", "get_award [4]"}));
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(DailyBoxes, ALoginDuringTheWalkEndsIt) {
  Session().player.vipLevel = 10;
  // Before each get_award reply is handled, a fresh session with the same connection and player is
  // installed, as a new login would do. The walk must then stop after its first claim.
  RegisterReplyDispatcher(kModule, [](SessionContext& session, const std::string& action, const Json& body) {
    if (action == "get_award") {
      SessionContext fresh;
      fresh.connection = session.connection;
      fresh.player = session.player;
      InstallSession(std::move(fresh));
    }
    DispatchAssistantReply(session, action, body);
  });
  DispatchAssistantReply(Session(), "info", Json::Parse(Info(300, "0,0,0,0,0,0,0,0,0")));
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"get_award [1]"}));
}

}  // namespace
}  // namespace yz::test
