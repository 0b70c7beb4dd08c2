/*
 * Tests two notices handled by DispatchPlayerReply. practice_notify changes the practising flag
 * and practice countdown, and some statuses check the sender against the session's own player id.
 * receive_player_delay_notify_message logs each text entry with its markup stripped, and certain
 * phrases clear the timed-event flag or set the world-boss phase. Cases use fresh sessions and
 * compare against the fixture's fixed-time log lines.
 */
#include "player_test_fixture.h"

namespace yz::test {
namespace {

using PlayerNotificationsTest = PlayerReplyTest;

// The body is [status, playerId, x], and 80 to 83 are the fixture's UPDATE, START, FINISHED and
// CANCEL constants. Start and cancel act only for id 42, but finish clears the countdown and logs
// even for id 999. 84, a body that is too short, or a text id changes nothing.
TEST_F(PlayerNotificationsTest, PracticeNoticesFollowTheOwnPractice) {
  struct Case {
    const char* body;
    int32_t countdownBefore;
    int32_t practising, countdown;
    std::string log;
  } cases[] = {
      {"[80,999,0]", 120, 1, 120, ""},  // update: no player test, countdown kept
      {"[80,999,0]", 0, 1, 0, ""},      // update with no countdown asks the server
      {"[81,42,0]", 0, 1, 28800, Logged({"[修炼]开始修炼"})},
      {"[81,999,0]", 50, 0, 50, ""},  // another player starts
      {"[82,999,0]", 50, 0, 0, Logged({"[修炼]结束修炼"})},
      {"[83,42,0]", 50, 0, 0, Logged({"[修炼]取消修炼了"})},
      {"[83,999,0]", 50, 0, 50, ""},
      {"[84,42,0]", 50, 0, 50, ""},
      {"[81]", 50, 0, 50, ""},
      {"[81,\"42\",0]", 50, 0, 50, ""},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.player.playerId = 42;
    fresh.countdowns[practiceCountdown] = c.countdownBefore;
    ClearLog();
    DispatchPlayerReply(fresh, "practice_notify", Json::Parse(c.body));
    EXPECT_EQ(fresh.flags.practising, c.practising) << c.body;
    EXPECT_EQ(fresh.countdowns[practiceCountdown], c.countdown) << c.body;
    EXPECT_EQ(LogText(), c.log) << c.body;
  }
}

// Entities and braces are removed, and escaped quotes are dropped. After &amp;, the letters Y and
// R are removed too, while b or a stay. "&amp;amp;" logs as "amp;", so the text is not decoded a
// second time.
TEST_F(PlayerNotificationsTest, NoticesAreLoggedWithoutTheirMarkup) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"a&amp;b{c}", "[通知]abc"},        {"&lt;word&gt;x", "[通知]wordx"}, {"&amp;Y金色&amp;R红色", "[通知]金色红色"},
      {"say \\\"hi\\\"", "[通知]say hi"}, {"&amp;amp;", "[通知]amp;"},
  };
  for (const Case& c : cases) {
    ClearLog();
    Player("receive_player_delay_notify_message", std::string("[[[\"") + c.text + "\",1]]]");
    EXPECT_EQ(LogText(), Logged({c.logged})) << c.text;
  }
}

// The numeric entry [5,2] is skipped without stopping the entries after it.
TEST_F(PlayerNotificationsTest, EachNoticeIsOneEntryInListOrder) {
  Player("receive_player_delay_notify_message", R"([[["一",1],[5,2],["二",3]]])");
  EXPECT_EQ(LogText(), Logged({"[通知]一", "[通知]二"}));
}

// The world-boss phrase sets phase 3, while the other two phrases clear the flag only. A brace
// inside the phrase, unrelated text or empty lists leave both the flag and the phase as they were.
TEST_F(PlayerNotificationsTest, EventPhrasesEndTheTimedEvent) {
  struct Case {
    const char* body;
    int32_t inTimedEvent, phase;
  } cases[] = {
      {R"([[["世界BOSS本次击杀者是某人",0]]])", 0, 3},
      {R"([[["群英战结束",0]]])", 0, 1},
      {R"([[["多人副本已关闭",0]]])", 0, 1},
      {R"([[["本次{击杀}",0]]])", 1, 1},
      {R"([[["今天天气不错",0]]])", 1, 1},
      {R"([[]])", 1, 1},
      {R"([])", 1, 1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.flags.inTimedEvent = 1;
    fresh.runState.worldBossState.phase = 1;
    DispatchPlayerReply(fresh, "receive_player_delay_notify_message", Json::Parse(c.body));
    EXPECT_EQ(fresh.flags.inTimedEvent, c.inTimedEvent) << c.body;
    EXPECT_EQ(fresh.runState.worldBossState.phase, c.phase) << c.body;
  }
}

// The braces are gone from the log, yet the flag stays set, so phrase matching does not see the
// stripped text.
TEST_F(PlayerNotificationsTest, BracedPhraseIsLoggedWholeButActsOnNothing) {
  session.flags.inTimedEvent = 1;
  Player("receive_player_delay_notify_message", R"([[["本次{击杀",0]]])");
  EXPECT_EQ(LogText(), Logged({"[通知]本次击杀"}));
  EXPECT_EQ(session.flags.inTimedEvent, 1);
}

TEST_F(PlayerNotificationsTest, FeastPhrasesTolerateRequestsThatCannotBeSent) {
  // No connection: the follow-up requests fail at once and the notice's own
  // effects still stand.
  session.flags.inTimedEvent = 1;
  // Every entry is logged in order, including the repeated one, and the first entry's effects are
  // kept.
  Player("receive_player_delay_notify_message",
         R"([[["本次击杀",0],["帮派仙宴活动已经开启",0],["帮派仙宴活动已经开启",0],["酒足饭饱",0]]])");
  EXPECT_EQ(session.flags.inTimedEvent, 0);
  EXPECT_EQ(session.runState.worldBossState.phase, 3);
  EXPECT_EQ(LogText(),
            Logged({"[通知]本次击杀", "[通知]帮派仙宴活动已经开启", "[通知]帮派仙宴活动已经开启", "[通知]酒足饭饱"}));
}

}  // namespace
}  // namespace yz::test
