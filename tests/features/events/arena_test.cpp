// The arena: the panel's opponents and defeats, the challenge's outcome, and
// the routine's pick of an opponent.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "features/events/event_routine_fixture.h"

namespace yz::test {
namespace {

// Module name for the arena panel and challenge replies that the routine tests answer.
constexpr const char* kModule = "Mod_SuperSport_Base";

// Builds a seven-value opponent entry of rank, id, 0, level, name, 0, 0. For example, Opponent(1,
// 101, 40, "甲") gives [1,101,0,40,"甲",0,0].
std::string Opponent(int rank, int playerId, int level, const std::string& name) {
  return "[" + std::to_string(rank) + "," + std::to_string(playerId) + ",0," + std::to_string(level) + ",\"" + name +
         "\",0,0]";
}

// A history entry: the player challenged `challenged` and `winner` won.
std::string Fight(int challenger, int challenged, int winner) {
  // Twelve values, with the challenger at index 3, the challenged player at index 5 and the winner
  // at index 7.
  return "[0,0,0," + std::to_string(challenger) + ",\"\"," + std::to_string(challenged) + ",\"\"," +
         std::to_string(winner) + ",0,0,0,0]";
}

// The panel: own ranking 10, fame 100, `left` challenges, cooldown 30.
std::string Panel(const std::string& opponents, const std::string& history, int left = 5, int cooldown = 0) {
  // Fourteen values: the own ranking at index 0, fame at index 2, challenges left at index 4, the
  // cooldown at index 11, then the opponent list and the history list.
  return "[10,0,100,0," + std::to_string(left) + ",0,0,0,0,0,0," + std::to_string(cooldown) + ",[" + opponents + "],[" +
         history + "]]";
}

using ArenaReplies = ServiceReplyTest;

// Of the four entries, 102 (level 0) and the eight-value 103 are dropped, which leaves 101 and
// 104. A loss counts only when the player challenged and the opponent won. That gives 101 two
// losses: the fight started by 999 does not count. 104 has none, because 999 won that fight, and
// the short three-value entry is ignored.
TEST_F(ArenaReplies, ThePanelListsOpponentsWithTheDefeatsByEach) {
  session.player.playerId = kPlayerId;
  const std::string opponents = Opponent(1, 101, 40, "甲") + "," + Opponent(2, 102, 0, "零") +
                                ",[3,103,0,50,\"八\",0,0,0]," + Opponent(4, 104, 1, "丙");
  const std::string history = Fight(kPlayerId, 101, 101) + "," + Fight(kPlayerId, 101, 101) + "," +
                              Fight(999, 101, 101) + "," + Fight(kPlayerId, 104, 999) + ",[0,0,0]";
  DispatchSuperSportReply(session, "open_super_sport", Json::Parse(Panel(opponents, history, 4, 30)));
  EXPECT_EQ(Column(session.arenaOpponents, &ArenaOpponent::playerId), (std::vector<int32_t>{101, 104}));
  EXPECT_EQ(Column(session.arenaOpponents, &ArenaOpponent::losses), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(Column(session.arenaOpponents, &ArenaOpponent::name), (std::vector<std::string>{"甲", "丙"}));
  EXPECT_EQ(session.player.rank, 10);
  EXPECT_EQ(session.player.fame, 100);
  EXPECT_EQ(session.counters.challengeCount, 4);
  EXPECT_EQ(session.countdowns[arenaCountdown], 30);

  // Twelve values are too few: nothing changes, not even the cooldown.
  DispatchSuperSportReply(session, "open_super_sport", Json::Parse("[1,0,2,0,3,0,0,0,0,0,0,9]"));
  EXPECT_EQ(session.countdowns[arenaCountdown], 30);
  EXPECT_EQ(session.arenaOpponents.size(), 2u);
  // An empty opponent list clears the stored opponents instead of keeping the old ones.
  DispatchSuperSportReply(session, "open_super_sport", Json::Parse(Panel("", "")));
  EXPECT_TRUE(session.arenaOpponents.empty());
}

TEST_F(ArenaReplies, AChallengeReportsItsGainsOrWhyItFailed) {
  // Coins are expected to stop at the largest int64 value rather than wrap around.
  constexpr int64_t kMostCoins = std::numeric_limits<int64_t>::max();
  const std::string success = Status("SuperSport.SUCCESS");
  struct Case {
    std::string status;
    const char* gains;
    const char* line;  // nullptr: dropped
    int32_t fame;
    int64_t coins;
    // Defaults to 1000. Only the overflow case starts just below the largest value.
    int64_t coinsBefore = 1000;
  } cases[] = {
      {success, "[[5,100]]", "[竞技]竞技失败,声望+5;铜钱+100;", 105, 1100},
      {success, "[[6,200]]", "[竞技]竞技胜利,声望+6;铜钱+200;", 106, 1200},
      {success, "[]", "[竞技]竞技失败,声望+0;铜钱+0;", 100, 1000},
      // Gains count as they come and are cut only when added.
      {success, "[[5.5,100]]", "[竞技]竞技胜利,声望+5.5;铜钱+100;", 105, 1100},
      {success, "[[5.00000001,2.5]]", "[竞技]竞技失败,声望+5.00000001;铜钱+2.5;", 105, 1002},
      // A real is written in plain digits, however large or small.
      {success, "[[6,1e20]]", "[竞技]竞技胜利,声望+6;铜钱+100000000000000000000;", 106, kMostCoins},
      {success, "[[1e-7,2.5e3]]", "[竞技]竞技失败,声望+0.0000001;铜钱+2500;", 100, 3500},
      {success, "[[6,9223372036854775807]]", "[竞技]竞技胜利,声望+6;铜钱+9223372036854775807;", 106, kMostCoins,
       kMostCoins - 10},
      {success, "[[\"9\",100]]", nullptr, 100, 1000},
      {Status("SuperSport.INVALID_RANKING"), "[]", "[竞技]无法竞技,无效排名", 100, 1000},
      {"7", "[[9,9]]", "[竞技]无法竞技7", 100, 1000},
  };
  // The body is the status, challenges left, cooldown, then the gains. Count 3 and cooldown 600
  // are expected in every case, including refused and dropped ones. Fame and coins are cut to
  // whole numbers only when added: 1000 plus 2.5 coins gives 1002, and 100 plus 5.5 fame gives
  // 105. A fame gain sent as the text "9" drops the gains, so there is no line and no change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gains);
    ClearLog();
    session.player.fame = 100;
    session.player.coins = c.coinsBefore;
    DispatchSuperSportReply(session, "start_challenge", Json::Parse("[" + c.status + ",3,600," + c.gains + "]"));
    EXPECT_EQ(LogLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_EQ(session.player.fame, c.fame);
    EXPECT_EQ(session.player.coins, c.coins);
    EXPECT_EQ(session.counters.challengeCount, 3);
    EXPECT_EQ(session.countdowns[arenaCountdown], 600);
  }
}

// The player is level 50 with a margin of 5 and 5 challenges. Every challenge succeeds and reports
// 4 left.
class ArenaRoutine : public EventRoutineTest {
 protected:
  void SetUp() override {
    EventRoutineTest::SetUp();
    SessionContext& session = Session();
    session.settings.autoArena = true;
    session.settings.arenaLevelMargin = 5;
    session.player.level = 50;
    session.counters.challengeCount = 5;
    Answer(kModule, "start_challenge", "[" + Status("SuperSport.SUCCESS") + ",4,600,[[6,10]]]");
  }
};

// The request sends the chosen opponent's rank value. By level, scanning from the last entry, 55
// is not below 50 plus 5, so 乙 (rank 2) is chosen. Two losses to 102 move the choice to rank 1. By
// position, 3 picks rank 3, and position 5 is past the list, so only the panel is sent. By
// ranking, a player ranked 9 with a limit of 10 sends nothing at all. A single opponent gets no
// challenge. A reserve equal to the challenges left sends nothing, and a panel confirming only the
// reserve stops after the panel.
TEST_F(ArenaRoutine, TheModePicksTheOpponent) {
  const std::string levels40to55 =
      Opponent(1, 101, 40, "甲") + "," + Opponent(2, 102, 54, "乙") + "," + Opponent(3, 103, 55, "丙");
  const std::string lostTwiceTo102 = Fight(kPlayerId, 102, 102) + "," + Fight(kPlayerId, 102, 102);
  struct Case {
    const char* name;
    int32_t mode, position, rank, rankLimit, reserve, left, panelLeft;
    std::string opponents, history;
    std::vector<std::string> sent;
  } cases[] = {
      {"by level, from the last: 55 is not below 55",
       1,
       0,
       0,
       0,
       0,
       5,
       5,
       levels40to55,
       "",
       {"open_super_sport []", "start_challenge [2]"}},
      {"by level, skipping an opponent lost to twice",
       1,
       0,
       0,
       0,
       0,
       5,
       5,
       levels40to55,
       lostTwiceTo102,
       {"open_super_sport []", "start_challenge [1]"}},
      {"by position", 2, 3, 0, 0, 0, 5, 5, levels40to55, "", {"open_super_sport []", "start_challenge [3]"}},
      {"by a position past the list", 2, 5, 0, 0, 0, 5, 5, levels40to55, "", {"open_super_sport []"}},
      {"by ranking, lowest level first",
       3,
       0,
       10,
       10,
       0,
       5,
       5,
       Opponent(2, 102, 54, "乙") + "," + Opponent(1, 101, 40, "甲"),
       "",
       {"open_super_sport []", "start_challenge [1]"}},
      {"by ranking, ranked above the limit", 3, 0, 9, 10, 0, 5, 5, levels40to55, "", {}},
      {"by ranking, a single opponent", 3, 0, 10, 10, 0, 5, 5, Opponent(1, 101, 40, "甲"), "", {"open_super_sport []"}},
      {"the reserve takes the last challenges", 1, 0, 0, 0, 2, 2, 2, levels40to55, "", {}},
      {"the panel leaves only the reserve", 1, 0, 0, 0, 2, 3, 2, levels40to55, "", {"open_super_sport []"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.settings.arenaMode = c.mode;
    session.settings.arenaPosition = c.position;
    session.settings.arenaRankLimit = c.rankLimit;
    session.settings.arenaReserveCount = c.reserve;
    session.settings.arenaFailLimit = 0;
    session.player.rank = c.rank;
    session.counters.challengeCount = c.left;
    session.countdowns[arenaCountdown] = 0;
    // The panel reply is re-registered for each case with that case's opponents, history and
    // confirmed challenges left.
    Answer(kModule, "open_super_sport", Panel(c.opponents, c.history, c.panelLeft));
    RunArena(session);
    EXPECT_EQ(SentSoFar(), c.sent);
    // Once a challenge is available the limit of 0 stands at 2 in memory.
    EXPECT_EQ(Session().settings.arenaFailLimit, c.reserve < c.left ? 2 : 0);
  }
  // The log names the opponent chosen in the first case.
  EXPECT_TRUE(Logged("[竞技]与[乙]竞技"));
}

// With a start time of 23:30, the pass does not run at 23:29 but does at 23:30 and 23:59. The time
// "2330", which has no colon, does not hold the pass back even at 0:00.
TEST_F(ArenaRoutine, TheStartTimeHoldsTheArenaBack) {
  Answer(kModule, "open_super_sport", Panel(Opponent(1, 101, 40, "甲"), ""));
  Session().settings.arenaMode = 1;
  Session().settings.arenaTimed = true;
  struct Case {
    const char* time;
    int hour, minute;
    bool runs;
  } cases[] = {{"23:30", 23, 29, false}, {"23:30", 23, 30, true}, {"23:30", 23, 59, true}, {"2330", 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    Session().settings.arenaTime = c.time;
    SetLocalTime(c.hour, c.minute);
    Session().countdowns[arenaCountdown] = 0;
    RunArena(Session());
    // A pass that runs sends exactly the panel and one challenge.
    EXPECT_EQ(SentSoFar().size(), c.runs ? 2u : 0u);
  }
}

}  // namespace
}  // namespace yz::test
