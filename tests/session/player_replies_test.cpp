/*
 * Tests the simpler player replies: login, server_time, buy_power, get_practice_data,
 * player_get_online_gift, and two notices that must change nothing. Statuses are compared against
 * the named constants in the fixture's table rather than fixed numbers, and a body that is too
 * short or has text where a number belongs is dropped without a log line.
 */
#include "player_test_fixture.h"

namespace yz::test {
namespace {

using PlayerRepliesTest = PlayerReplyTest;

// The body is [status, playerId, ...], and at least four values are needed. 10.00000001 still
// counts as SUCCEED. A status with no named reason, such as 1, is logged with its number appended.
TEST_F(PlayerRepliesTest, LoginSetsThePlayerOrLogsOneReason) {
  struct Case {
    const char* body;
    int32_t playerId;
    std::string log;
  } cases[] = {
      {"[10,12345,0,0,0,0,0]", 12345, ""},
      {"[10.00000001,12345,0,0]", 12345, ""},
      {"[11,12345,0,0,0,0,0]", 0, Logged({"[登陆]登陆游戏失败，还未创建角色"})},
      {"[12,12345,0,0,0,0,0]", 0, Logged({"[登陆]登陆游戏失败，创建角色已经存在"})},
      {"[13,12345,0,0,0,0,0]", 0, Logged({"[登陆]登陆失败，帐号被限制登陆"})},
      {"[1,12345,0,0,0,0,0]", 0, Logged({"[登陆]登陆游戏失败1"})},
      {"[10,12345,0]", 0, ""},
      {"[\"10\",12345,0,0]", 0, ""},
      {"[10,\"12345\",0,0]", 0, ""},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    ClearLog();
    DispatchPlayerReply(fresh, "login", Json::Parse(c.body));
    EXPECT_EQ(fresh.player.playerId, c.playerId) << c.body;
    EXPECT_EQ(LogText(), c.log) << c.body;
  }
}

TEST_F(PlayerRepliesTest, LoginSuccessNeedsTheConstantNotAFixedNumber) {
  // A description without the success constant has no successful login: not
  // even status 0, which a missing constant would otherwise stand for.
  G().protocol.statusCodeTable = Json::Parse(R"({"Player.FIRST_TIME": 11})");
  Player("login", "[0,77,0,0]");
  EXPECT_EQ(session.player.playerId, 0);
  EXPECT_EQ(LogText(), Logged({"[登陆]登陆游戏失败0"}));
  // Renaming success to 3 makes status 3 succeed.
  G().protocol.statusCodeTable = Json::Parse(R"({"Player.SUCCEED": 3})");
  Player("login", "[3,77,0,0]");
  EXPECT_EQ(session.player.playerId, 77);
}

// An empty body or a text time leaves the clock at 5; only a number sets it.
TEST_F(PlayerRepliesTest, ServerTimeSetsTheClock) {
  session.connection.serverTime = 5;
  Player("server_time", "[]");
  Player("server_time", "[\"1384804096\"]");
  EXPECT_EQ(session.connection.serverTime, 5);
  Player("server_time", "[1384804096]");
  EXPECT_EQ(session.connection.serverTime, 1384804096);
}

// SUCCESS with a count above zero stores the count and logs success. NOT_ENOUGH_INGOT,
// FULL_BUY_TIMES, or a count of 0 or 0.00000005 logs a failure. With flag 0, a starting ingot of 3
// fails and 2 succeeds. Status 99 logs nothing, and short or mistyped bodies change nothing.
TEST_F(PlayerRepliesTest, BuyPowerReportsTheOutcome) {
  struct Case {
    const char* body;  // [flag, count, status, x]
    int32_t ingot;
    std::string log;
    int32_t powerBuyCount;
  } cases[] = {
      {"[1,3,20,0]", 0, Logged({"[体力]购买体力成功"}), 3},
      {"[0,3,20,0]", 3, Logged({"[体力]购买体力失败，购买次数已用完"}), 0},
      {"[0,3,20,0]", 2, Logged({"[体力]购买体力成功"}), 3},
      {"[1,0,21,0]", 0, Logged({"[体力]购买体力失败，元宝不足"}), 0},
      {"[1,3,22,0]", 0, Logged({"[体力]购买体力失败，购买次数已用完"}), 0},
      {"[1,0,20,0]", 0, Logged({"[体力]购买体力失败，购买次数已用完"}), 0},
      {"[1,0.00000005,20,0]", 0, Logged({"[体力]购买体力失败，购买次数已用完"}), 0},
      {"[1,3,99,0]", 0, "", 0},
      {"[1,3,20]", 0, "", 0},
      {"[1,\"3\",20,0]", 0, "", 0},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.player.ingot = c.ingot;
    ClearLog();
    DispatchPlayerReply(fresh, "buy_power", Json::Parse(c.body));
    EXPECT_EQ(LogText(), c.log) << c.body << " ingot " << c.ingot;
    EXPECT_EQ(fresh.counters.powerBuyCount, c.powerBuyCount) << c.body;
  }
}

// The countdown is read from index 2 and combat power from index 3. practising is set whenever the
// countdown is nonzero, including -5. Fewer than four values, or a list at index 2, leaves all
// three starting values.
TEST_F(PlayerRepliesTest, PracticeDataSetsCountdownPowerAndPractising) {
  struct Case {
    const char* body;
    int32_t countdown, combatPower, practising;
  } cases[] = {
      {"[0,0,3600,25000,0,0,0,0]", 3600, 25000, 1},
      {"[0,0,0,25000]", 0, 25000, 0},
      {"[0,0,-5,25000]", -5, 25000, 1},
      {"[0,0,3600]", 99, 1, 1},
      {"[0,0,[1],25000]", 99, 1, 1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.countdowns[practiceCountdown] = 99;
    fresh.player.combatPower = 1;
    fresh.flags.practising = 1;
    DispatchPlayerReply(fresh, "get_practice_data", Json::Parse(c.body));
    EXPECT_EQ(fresh.countdowns[practiceCountdown], c.countdown) << c.body;
    EXPECT_EQ(fresh.player.combatPower, c.combatPower) << c.body;
    EXPECT_EQ(fresh.flags.practising, c.practising) << c.body;
  }
}

// The countdown sits at index 2, after the gift list; if it is missing or given as text, it stays
// 0.
TEST_F(PlayerRepliesTest, OnlineGiftTakesTheCountdownAfterTheGiftList) {
  Player("player_get_online_gift", "[0,[[1,2,3]]]");
  EXPECT_EQ(session.countdowns[onlineGiftCountdown], 0);
  Player("player_get_online_gift", "[0,[[1,2,3]],\"300\"]");
  EXPECT_EQ(session.countdowns[onlineGiftCountdown], 0);
  Player("player_get_online_gift", "[0,[[1,2,3]],300]");
  EXPECT_EQ(session.countdowns[onlineGiftCountdown], 300);
}

// Neither notice may touch the player id or write to the log.
TEST_F(PlayerRepliesTest, FirstInitAndExperienceNoticesChangeNothing) {
  session.player.playerId = 5;
  Player("player_first_init", "[10]");
  Player("exp_change_notify", "[10,20]");
  EXPECT_EQ(session.player.playerId, 5);
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace yz::test
