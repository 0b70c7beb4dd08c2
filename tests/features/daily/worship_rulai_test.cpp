// Worship of Guan Gong and the Rulai incense replies.

#include <string>
#include <utility>
#include <vector>

#include "engine/account_settings.h"
#include "features/daily/daily_fixture.h"

namespace yz::test {
namespace {

using WorshipReplies = ServiceReplyTest;

// SUCCESS logs the success line. COUNT_USED and NO_ENOUGTH_VIP both log the same failure line, and
// an empty body logs nothing. For mars_info, a five-value reply leaves worshipsLeft at 9, while
// the seven-value reply stores its fourth value, 4.
TEST_F(WorshipReplies, IncenseOutcomesAndTheWorshipCount) {
  DispatchWorshipMarsReply(session, "incense", Json::Parse(WithStatus("WorshipMars.SUCCESS")));
  DispatchWorshipMarsReply(session, "incense", Json::Parse(WithStatus("WorshipMars.COUNT_USED")));
  DispatchWorshipMarsReply(session, "incense", Json::Parse(WithStatus("WorshipMars.NO_ENOUGTH_VIP")));
  DispatchWorshipMarsReply(session, "incense", Json::Parse("[]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[关公]祭拜成功", "[关公]祭拜失败", "[关公]祭拜失败"}));

  session.counters.worshipsLeft = 9;
  DispatchWorshipMarsReply(session, "mars_info", Json::Parse("[0,0,0,4,0]"));
  EXPECT_EQ(session.counters.worshipsLeft, 9);
  DispatchWorshipMarsReply(session, "mars_info", Json::Parse("[0,0,0,4,0,0,[]]"));
  EXPECT_EQ(session.counters.worshipsLeft, 4);
}

// Each Rulai incense status maps to its own line. A status without its own text, such as
// NOT_ENOUGH_INGOT, is logged as the failure prefix followed by Status() of that code. An empty
// body logs nothing.
TEST_F(WorshipReplies, RulaiIncenseIsOnlyLogged) {
  struct Case {
    std::string body;
    // An empty line means the case expects no log line.
    std::string line;  // empty: nothing logged
  } cases[] = {
      {WithStatus("Rulai.SUCCESS"), "[如来]如来上香成功"},
      {WithStatus("Rulai.INCENSE_TYPE_NOT_EXIST"), "[如来]如来上香失败,上香类别错误"},
      {WithStatus("Rulai.INCENSE_COUNT_USED"), "[如来]如来上香失败,已上过香"},
      {WithStatus("Rulai.NOT_ENOUGH_INGOT"), "[如来]如来上香失败" + Status("Rulai.NOT_ENOUGH_INGOT")},
      {"[]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ClearLog();
    DispatchRulaiReply(session, "player_rulai_incense", Json::Parse(c.body));
    EXPECT_EQ(LogLines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
  ClearLog();
  // A copy of the session is taken before the info and full-notify replies, so the check can show
  // that they leave rulaiIncenseLeft untouched.
  const SessionContext before = session;
  DispatchRulaiReply(session, "get_rulai_info", Json::Parse(R"([1,2,3,4,[[1,"a",1,1,1]]])"));
  DispatchRulaiReply(session, "incense_full_notify", Json::Parse("[0]"));
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(session.counters.rulaiIncenseLeft, before.counters.rulaiIncenseLeft);
}

class Worship : public ServiceRoutineTest {
 protected:
  // Each incense request is refused with COUNT_USED. The one worship left is therefore never used
  // up, and every pass sends again.
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    Session().settings.autoWorship = true;
    Session().counters.worshipsLeft = 1;
    server->On("Mod_WorshipMars_Base", "incense")
        .Reply("Mod_WorshipMars_Base", "incense", WithStatus("WorshipMars.COUNT_USED"));
  }
};

// The kind sent depends on both the VIP level and the setting. VIP 0 always sends 1. VIP 1 sends a
// setting of 2 but falls back to 1 for a setting of 3. VIP 2 and above send 3.
TEST_F(Worship, TheIncenseKindFollowsVipLevelAndSetting) {
  struct Case {
    int32_t vip, setting;
    const char* sent;
  } cases[] = {
      {0, 1, "incense [1]"}, {0, 3, "incense [1]"}, {1, 2, "incense [2]"},
      {1, 3, "incense [1]"}, {2, 3, "incense [3]"}, {5, 3, "incense [3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    Session().player.vipLevel = c.vip;
    Session().settings.worshipIncenseKind = c.setting;
    RunWorship(Session());
    EXPECT_EQ(Sent(1), (std::vector<std::string>{c.sent}));
  }
  // A refusal does not lower the count: the next pass worships again.
  EXPECT_EQ(Session().counters.worshipsLeft, 1);
  EXPECT_EQ(LogLines().back(), "[关公]祭拜失败");
  Session().counters.worshipsLeft = 0;
  RunWorship(Session());
  EXPECT_TRUE(Sent().empty());
}

// A kind the list does not have, typed into the account's file, is sent as
// it stands from VIP 2, as any chosen kind; below that it is the plain one.
TEST_F(Worship, AnIncenseKindOutsideTheListIsSentAsItStandsFromVip2) {
  // The settings file turns worship on and sets kind 7. VIP 5 and VIP 2 send 7 unchanged, while
  // VIP 1 falls back to kind 1.
  TempRunDir dir;
  Session().settings.iniPath = AccountSettingsPath("1", "worship");
  WriteFile(Session().settings.iniPath, "[基本设置]\r\n自动祭拜关公=真\r\n祭拜类别=7\r\n");
  LoadAccountSettings(Session());
  for (const auto& [vip, sent] :
       {std::pair{5, "incense [7]"}, std::pair{2, "incense [7]"}, std::pair{1, "incense [1]"}}) {
    SCOPED_TRACE(sent);
    Session().player.vipLevel = vip;
    RunWorship(Session());
    EXPECT_EQ(Sent(1), (std::vector<std::string>{sent}));
  }
}

}  // namespace
}  // namespace yz::test
