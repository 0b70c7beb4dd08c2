// The zodiac: its replies and the routine's one fight per call.

#include <string>
#include <vector>

#include "engine/account_settings.h"
#include "features/events/event_routine_fixture.h"
#include "platform/files.h"

namespace yz::test {
namespace {

constexpr const char* kModule = "Mod_Zodiac_Base";

using ZodiacReplies = ServiceReplyTest;

TEST_F(ZodiacReplies, TheChallengeStatusDecidesDefeatsAndTheSwitch) {
  // Each case starts from 3 defeats with the zodiac on. Success resets the count to 0, a lost
  // fight raises it to 4, the level and other refusals leave it at 3, and of these only a full bag
  // switches the zodiac off.
  struct Case {
    std::string status;
    std::vector<std::string> lines;
    int32_t defeats;
    bool autoZodiac;
  } cases[] = {
      {Status("Zodiac.SUCCESS"), {"[生肖]挑战成功"}, 0, true},
      {Status("Zodiac.FAIL"), {"[生肖]挑战战败"}, 4, true},
      {Status("Zodiac.TOP_HEAVEN"), {"[生肖]挑战失败，等级不足"}, 3, true},
      {Status("Zodiac.NOT_ENOUGTH_PLAYER_LEVEL"), {"[生肖]挑战失败，等级不足"}, 3, true},
      {Status("Zodiac.BAG_FULL"), {"生肖挑战失败，背包空间不足", "[生肖]【取消】自动十二生肖"}, 3, false},
      {"99", {"[生肖]挑战异常99"}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ClearLog();
    session.counters.zodiacDefeats = 3;
    session.settings.autoZodiac = true;
    // A challenge reply holds a status followed by five values, the last of them a list.
    DispatchZodiacReply(session, "challenge", Json::Parse("[" + c.status + ",0,0,0,0,[]]"));
    EXPECT_EQ(LogLines(), c.lines);
    EXPECT_EQ(session.counters.zodiacDefeats, c.defeats);
    EXPECT_EQ(session.settings.autoZodiac, c.autoZodiac);
  }
  // Five values are too few.
  DispatchZodiacReply(session, "challenge", Json::Parse("[" + Status("Zodiac.SUCCESS") + ",0,0,0,0]"));
  EXPECT_EQ(session.counters.zodiacDefeats, 3);
}

TEST_F(ZodiacReplies, TheInfoNamesTheRequiredLevel) {
  // The required level is the fifth of seven values. The six-value reply that follows is ignored,
  // and the 95 stays.
  DispatchZodiacReply(session, "zodiac_info", Json::Parse("[0,0,0,0,95,0,0]"));
  EXPECT_EQ(session.runState.zodiacRequiredLevel, 95);
  DispatchZodiacReply(session, "zodiac_info", Json::Parse("[0,0,0,0,99,0]"));
  EXPECT_EQ(session.runState.zodiacRequiredLevel, 95);
}

class ZodiacRoutine : public EventRoutineTest {
 protected:
  void SetUp() override {
    EventRoutineTest::SetUp();
    SessionContext& session = Session();
    // Level 94 is one short of the 95 that the zodiac_info answer requires.
    session.player.level = 94;
    session.settings.autoZodiac = true;
    session.settings.zodiacDefeatLimit = 2;
    Answer(kModule, "zodiac_info", "[0,0,0,0,95,0,0]");
    Answer("Mod_Player_Base", "get_player_war_cd_time", "[0]");
    Answer(kModule, "challenge", "[" + Status("Zodiac.SUCCESS") + ",0,0,0,0,[]]");
  }
};

TEST_F(ZodiacRoutine, OneFightPerCallOnceTheLevelAndTheCooldownAllow) {
  // Below the required level, the call only asks for the info.
  RunZodiac(Session());
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"zodiac_info []"});

  Session().player.level = 95;
  // Two defeats equal the limit of 2, yet the fight still goes out and the success resets the
  // count.
  Session().counters.zodiacDefeats = 2;
  RunZodiac(Session());
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"zodiac_info []", "get_player_war_cd_time [20]", "challenge []"}));
  EXPECT_EQ(Session().counters.zodiacDefeats, 0);

  // A 300-second war cooldown stops the call before the challenge and is copied into
  // zodiacCooldown. The next call, with that countdown running, sends nothing.
  Answer("Mod_Player_Base", "get_player_war_cd_time", "[300]");
  RunZodiac(Session());
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"zodiac_info []", "get_player_war_cd_time [20]"}));
  EXPECT_EQ(Session().countdowns[zodiacCooldown], 300);
  RunZodiac(Session());
  EXPECT_TRUE(SentSoFar().empty());

  // Too early: the reply asks the cooldown itself.
  Session().countdowns[zodiacCooldown] = 0;
  Answer("Mod_Player_Base", "get_player_war_cd_time", "[0]");
  // A CD_TIME status makes the reply handler request the cooldown again, which shows up as the
  // fourth request.
  Answer(kModule, "challenge", "[" + Status("Zodiac.CD_TIME") + ",0,0,0,0,[]]");
  RunZodiac(Session());
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"zodiac_info []", "get_player_war_cd_time [20]", "challenge []",
                                                   "get_player_war_cd_time [20]"}));
  EXPECT_TRUE(Logged("[生肖]挑战时间未到"));
}

TEST_F(ZodiacRoutine, AFullBagSwitchesTheZodiacOffUntilTheSettingsAreLoadedAgain) {
  SessionContext& session = Session();
  session.settings.iniPath = AccountSettingsPath("12", "hero");
  // The settings are saved first so the file's contents can be compared after the push.
  ASSERT_TRUE(SaveAccountSettings(session));
  const std::optional<std::string> before = ReadWholeFile(session.settings.iniPath);
  ASSERT_TRUE(before.has_value());

  Push(kModule, "challenge", "[" + Status("Zodiac.BAG_FULL") + ",0,0,0,0,[]]");
  EXPECT_FALSE(Session().settings.autoZodiac);
  // The switch-off lives only in memory: the file is unchanged, and reloading it turns the zodiac
  // back on.
  EXPECT_EQ(ReadWholeFile(Session().settings.iniPath), before);
  LoadAccountSettings(Session());
  EXPECT_TRUE(Session().settings.autoZodiac);
}

}  // namespace
}  // namespace yz::test
