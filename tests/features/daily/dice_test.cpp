// The lucky dice: the pass's rolls and re-rolls against a scripted server,
// and the dice replies.

#include <string>
#include <utility>
#include <vector>

#include "features/daily/daily_fixture.h"

namespace yz::test {
namespace {

// Module name used for scripting and matching every dice reply in this file.
constexpr const char* kModule = "Mod_RollCake_Base";

// A roll body is nine values: status, result, then seven zeros.
std::string RollBody(const std::string& status, int32_t result) {
  return "[" + status + "," + std::to_string(result) + ",0,0,0,0,0,0,0]";
}
// A re-roll body is ten values: status, result, re-rolls left, then seven zeros.
std::string RerollBody(const std::string& status, int32_t result, int32_t rerollsLeft) {
  return "[" + status + "," + std::to_string(result) + "," + std::to_string(rerollsLeft) + ",0,0,0,0,0,0,0]";
}
std::string Ok() { return Status("RollCake.SUCCESS"); }

using DiceReplies = ServiceReplyTest;

// Only successful throws set diceResult, so it ends at 18 from the last success. A successful
// re-roll also takes its third value, 4, as diceRerollsLeft.
TEST_F(DiceReplies, ThrowsAreLoggedWithTheirTitles) {
  DispatchRollCakeReply(session, "roll", Json::Parse(RollBody(Ok(), 6)));
  EXPECT_EQ(session.runState.diceResult, 6);
  DispatchRollCakeReply(session, "reroll", Json::Parse(RerollBody(Ok(), 12, 4)));
  EXPECT_EQ(session.runState.diceResult, 12);
  EXPECT_EQ(session.counters.diceRerollsLeft, 4);
  // A result of 18 logs the success line with nothing after the colon.
  DispatchRollCakeReply(session, "roll", Json::Parse(RollBody(Ok(), 18)));
  // HAVE_RECORD writes no line at all, which is why eleven replies give nine lines.
  DispatchRollCakeReply(session, "roll", Json::Parse(RollBody(Status("RollCake.HAVE_RECORD"), 3)));
  DispatchRollCakeReply(session, "roll", Json::Parse(RollBody(Status("RollCake.NOT_ENOUGH_INGOT"), 3)));
  // Status 99 matches no constant and logs the bare failure line.
  DispatchRollCakeReply(session, "roll", Json::Parse(RollBody("99", 3)));
  DispatchRollCakeReply(session, "reroll", Json::Parse(RerollBody(Status("RollCake.NO_RECORD"), 3, 9)));
  // The two failed re-rolls do not take their 9; the re-roll count ends at 0.
  DispatchRollCakeReply(session, "reroll", Json::Parse(RerollBody(Status("RollCake.NO_CHANG_LUCK_TIMES"), 3, 9)));
  // An eight-value roll body logs nothing and leaves diceResult at 18.
  DispatchRollCakeReply(session, "roll", Json::Parse("[0,3,0,0,0,0,0,0]"));
  DispatchRollCakeReply(session, "get_award", Json::Parse("[" + Ok() + "]"));
  DispatchRollCakeReply(session, "get_award", Json::Parse("[1]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[吉星高照]投掷骰子成功,获得:福禄寿", "[吉星高照]改运成功,获得:大吉大利",
                            "[吉星高照]投掷骰子成功,获得:", "[吉星高照]投掷骰子失败，元宝不足",
                            "[吉星高照]投掷骰子失败", "[吉星高照]改运失败，没有记录",
                            "[吉星高照]改运失败，改运次数不足", "[吉星高照]领取奖励成功", "[吉星高照]奖励领取失败"}));
  EXPECT_EQ(session.runState.diceResult, 18);
  EXPECT_EQ(session.counters.diceRerollsLeft, 0);

  DispatchRollCakeReply(session, "get_count", Json::Parse("[4,2,0]"));
  // A get_count with only two values is ignored, so the counts stay 4 and 2 from the line before.
  DispatchRollCakeReply(session, "get_count", Json::Parse("[9,9]"));
  EXPECT_EQ(session.counters.diceRollsLeft, 4);
  EXPECT_EQ(session.counters.diceRerollsLeft, 2);
}

// The dice fixture plays at level 69 with one roll. get_state is answered with zeros and get_award
// always succeeds.
class LuckyDice : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.player.level = 69;
    session.settings.autoLuckyRoll = true;
    session.counters.diceRollsLeft = 1;
    server->On(kModule, "get_state").Reply(kModule, "get_state", RollBody("0", 0));
    server->On(kModule, "get_award").Reply(kModule, "get_award", "[" + Ok() + "]");
  }
};

// Each case queues one-time replies, then checks the actions after get_state and get_count, and
// the re-roll count left afterwards.
TEST_F(LuckyDice, ThePassFollowsTheRerollRules) {
  using Step = std::pair<const char*, std::string>;  // action answered, body
  // count(3, 5) gives the get_count body "[3,5,0]": rolls left, re-rolls left.
  const auto count = [](int32_t rolls, int32_t rerolls) {
    return Step{"get_count", "[" + std::to_string(rolls) + "," + std::to_string(rerolls) + ",0]"};
  };
  struct Case {
    const char* name;
    std::vector<Step> replies;
    std::vector<std::string> actions;  // after get_state and get_count
    int32_t rerollsAfter;
  } cases[] = {
      {"a weak result is thrown again three times at most",
       {count(3, 5),
        {"roll", RollBody(Ok(), 4)},
        {"reroll", RerollBody(Ok(), 5, 4)},
        count(3, 4),
        {"reroll", RerollBody(Ok(), 3, 3)},
        count(3, 3),
        {"reroll", RerollBody(Ok(), 2, 2)},
        count(3, 2),
        {"roll", RollBody(Ok(), 1)},
        {"roll", RollBody(Ok(), 11)}},
       {"roll", "reroll", "get_count", "reroll", "get_count", "reroll", "get_count", "get_award", "roll", "get_award",
        "roll", "get_award"},
       2},
      {"the last roll spends every re-roll",
       {count(1, 2),
        {"roll", RollBody(Ok(), 12)},
        {"reroll", RerollBody(Ok(), 12, 1)},
        count(1, 1),
        {"reroll", RerollBody(Ok(), 12, 0)},
        count(1, 0)},
       {"roll", "reroll", "get_count", "reroll", "get_count", "get_award"},
       0},
      {"a 6 is weak: thrown again with rolls left",
       {count(2, 2),
        {"roll", RollBody(Ok(), 6)},
        {"reroll", RerollBody(Ok(), 1, 1)},
        count(2, 1),
        {"roll", RollBody(Ok(), 1)}},
       {"roll", "reroll", "get_count", "get_award", "roll", "get_award"},
       1},
      {"no roll left after a re-roll ends the last roll's re-rolling",
       {count(1, 3), {"roll", RollBody(Ok(), 12)}, {"reroll", RerollBody(Ok(), 12, 2)}, count(0, 2)},
       {"roll", "reroll", "get_count", "get_award"},
       2},
      {"a re-roll without a result ends the re-rolling",
       {count(1, 2), {"roll", RollBody(Ok(), 12)}, {"reroll", RerollBody(Status("RollCake.FAILURE"), 0, 0)}},
       {"roll", "reroll", "get_award"},
       2},
      {"a roll already on record is not thrown again",
       {count(1, 2), {"roll", RollBody(Status("RollCake.HAVE_RECORD"), 0)}},
       {"roll", "get_award"},
       2},
      {"a server that never lowers the re-rolls cannot hold the pass",
       {count(1, 2),
        {"roll", RollBody(Ok(), 12)},
        {"reroll", RerollBody(Ok(), 12, 2)},
        count(1, 2),
        {"reroll", RerollBody(Ok(), 12, 2)},
        count(1, 2)},
       {"roll", "reroll", "get_count", "reroll", "get_count", "get_award"},
       2},
      {"no re-rolls left stops the later rolls' re-rolling",
       {count(2, 3),
        {"roll", RollBody(Ok(), 2)},
        {"reroll", RerollBody(Status("RollCake.NO_CHANG_LUCK_TIMES"), 0, 0)},
        {"roll", RollBody(Ok(), 3)}},
       {"roll", "reroll", "get_award", "roll", "get_award"},
       0},
      {"no rolls left", {count(0, 3)}, {}, 3},
  };
  // In the first case, the results 4, 5 and 3 each draw one more re-roll. After the re-roll that
  // gives 2, get_award follows even with two re-rolls left, and so do the later rolls of 1 and 11.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's get_count may have left rolls at 0, which would stop the routine before
    // get_state.
    Session().counters.diceRollsLeft = 1;
    for (const Step& step : c.replies) {
      const std::string action = step.first;
      // Once answers a single request, so a repeated action gets the bodies in the listed order.
      server->Once(kModule, action).Reply(kModule, action, step.second);
    }
    RunLuckyDice(Session());
    std::vector<std::string> expected = {"get_state", "get_count"};
    expected.insert(expected.end(), c.actions.begin(), c.actions.end());
    // Sent takes as many requests as expected, so extra requests would fail the comparison.
    EXPECT_EQ(ActionsOf(Sent(expected.size())), expected);
    EXPECT_EQ(Session().counters.diceRerollsLeft, c.rerollsAfter);
  }
}

// Three guards: level 68, zero rolls, and the switch off even at level 90. Each must send nothing.
TEST_F(LuckyDice, NothingIsSentBelowLevel69OrWithoutRolls) {
  struct Case {
    const char* name;
    int32_t level, rolls;
    bool on;
  } cases[] = {{"level 68", 68, 3, true}, {"no rolls", 69, 0, true}, {"switched off", 90, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().player.level = c.level;
    Session().counters.diceRollsLeft = c.rolls;
    Session().settings.autoLuckyRoll = c.on;
    RunLuckyDice(Session());
    EXPECT_TRUE(Sent().empty());
  }
}

}  // namespace
}  // namespace yz::test
