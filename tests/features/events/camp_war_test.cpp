// The camp war: its window, replies, notices, battle reports and routine.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scheduler.h"
#include "features/events/events_fixture.h"
#include "platform/pump.h"

namespace yz::test {
namespace {

// Sends bodies straight to the camp-war reply handler on the fixture's session, with no server
// involved.
class CampWarReplies : public ServiceReplyTest {
 protected:
  void Reply(const std::string& action, const std::string& body) {
    DispatchHeroesWarReply(session, action, Json::Parse(body));
  }
  // Formats a whole number as text for building reply bodies.
  static std::string N(int64_t value) { return std::to_string(value); }
};

// A window that ends at or before server time is over. Of the rest, the earliest start wins, and
// the first listed one wins a tie. The countdown becomes start minus now, for example t+300 gives
// 300. A window already under way keeps the old countdown of 77. A start equal to now sets the
// countdown to 0 and the event phase to 3. When every window is over, start and end are 0 and the
// countdown is -1.
TEST_F(CampWarReplies, TheOpenTimeReplyPicksTheEarliestWindowNotOver) {
  const int32_t t = kMidnightUtc;
  const auto window = [](int32_t start, int32_t end) { return "[" + N(start) + "," + N(end) + "]"; };
  struct Case {
    const char* name;
    std::string windows;
    int32_t start, end, countdown, phase;
  } cases[] = {
      {"the earliest of those not over",
       window(t - 7200, t - 3600) + "," + window(t + 600, t + 1200) + "," + window(t + 300, t + 900), t + 300, t + 900,
       300, 0},
      {"one under way keeps the countdown", window(t + 600, t + 1200) + "," + window(t - 60, t + 600), t - 60, t + 600,
       77, 0},
      {"of one start the first listed", window(t + 300, t + 900) + "," + window(t + 300, t + 1500), t + 300, t + 900,
       300, 0},
      {"one starting now opens the event", window(t, t + 900), t, t + 900, 0, 3},
      {"all over", window(t - 7200, t - 3600) + "," + window(t - 60, t), 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session for each case keeps windows and phases from carrying over from the case
    // before.
    session = SessionContext{};
    session.connection.serverTime = t;
    session.countdowns[campWarCooldown] = 77;
    Reply("get_heroes_open_time", "[0,[" + c.windows + "]]");
    EXPECT_EQ(session.runState.campWarState.windowStart, c.start);
    EXPECT_EQ(session.runState.campWarState.windowEnd, c.end);
    EXPECT_EQ(session.countdowns[campWarCooldown], c.countdown);
    EXPECT_EQ(session.runState.eventPhase, c.phase);
  }
}

// A buy whose first value is 0 still stores the new level of 20 but logs a failure. A gain of 5
// logs +5 and stores 25. A refusal for lack of skill keeps 25, MAX_BUFF stores 100, and an unknown
// status logs its number. An open reply with only nine values is logged raw and clears
// lastActionOk. STOP sets the countdown to 5. A failing status logs its number and leaves the
// scene. The last open reply enters the scene and resets battlesSinceResult. Robot status 99 and
// close_heroes_war log nothing.
TEST_F(CampWarReplies, BuffSceneAndResultPushesAreLogged) {
  CampWarState& war = session.runState.campWarState;
  const std::string success = Status("HeroesWar.SUCCESS");
  Reply("buy_buff", "[" + success + ",0,20]");
  EXPECT_EQ(war.buffLevel, 20);
  Reply("buy_buff", "[" + success + ",5,25]");
  Reply("buy_buff", "[" + Status("HeroesWar.NOT_ENOUGH_SKILL") + ",0,0]");
  EXPECT_EQ(war.buffLevel, 25);
  Reply("buy_buff", "[" + Status("HeroesWar.MAX_BUFF") + ",0,0]");
  EXPECT_EQ(war.buffLevel, 100);
  Reply("buy_buff", "[99,0,0]");

  session.countdowns[campWarCooldown] = 0;
  Reply("open_heroes_war", "[1,0,0,0,0,0,0,0,0]");
  EXPECT_EQ(session.runState.lastActionOk, 0);
  Reply("open_heroes_war", "[" + Status("HeroesWar.STOP") + ",0,0,0,0,0,0,0,0,[]]");
  EXPECT_EQ(session.countdowns[campWarCooldown], 5);
  EXPECT_EQ(session.runState.lastActionOk, 1);
  Reply("open_heroes_war", "[-3,0,0,0,0,0,0,0,0,[]]");
  EXPECT_EQ(war.inScene, 0);
  war.battlesSinceResult = 2;
  Reply("open_heroes_war", "[8,0,0,0,0,0,0,0,0,[]]");
  EXPECT_EQ(war.inScene, 1);
  EXPECT_EQ(war.battlesSinceResult, 0);

  Reply("notify_heroes_result", "[[[1,2,3]]]");
  Reply("get_robot_status", "[" + Status("HeroesWar.ON") + ",0,0]");
  Reply("get_robot_status", "[99,0,0]");
  Reply("close_heroes_war", "[0]");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[阵营]鼓舞战力失败", "[阵营]鼓舞战力+5", "[阵营]鼓舞战力失败,阅历不足",
                            "[阵营]鼓舞战力失败,战力已满", "[阵营]鼓舞战力失败,ERR:99",
                            "[阵营]进入阵营战场异常：[1,0,0,0,0,0,0,0,0]", "[阵营]进入阵营战场失败,还没开始呢",
                            "[阵营]进入阵营战场失败-3", "[阵营]进入阵营战场成功", "[阵营][[[1,2,3]]]", "[阵营]开启"}));
}

class CampWarTest : public TimedEventTest {
 protected:
  // The camp war is on, the multi-mission wait is 0, and the server reports no cooldown.
  void SetUp() override {
    TimedEventTest::SetUp();
    SessionContext& s = Session();
    s.settings.autoCampWar = true;
    s.countdowns[multiMissionWait] = 0;
    Cooldown(0);
  }

  // The server's camp-war cooldown in seconds.
  void Cooldown(int seconds) {
    // Re-registers the cooldown reply. A query answered with `seconds` is expected to set the
    // countdown to seconds plus 2, for example 30 gives 32.
    server->On("get_player_war_cd_time").Reply("Mod_Player_Base", "get_player_war_cd_time", "[" + N(seconds) + "]");
  }

  // Sends a notice body through the handler as a notify reply.
  void Notice(const std::string& body) { DispatchHeroesWarReply(Session(), "notify", Json::Parse(body)); }

  // Shortcuts to the session's camp-war state and its cooldown countdown. The tests read and write
  // these between dispatches.
  CampWarState& War() { return Session().runState.campWarState; }
  int32_t& Countdown() { return Session().countdowns[campWarCooldown]; }
};

TEST_F(CampWarTest, NoticesMoveTheWarAlong) {
  // Stopping the one-second clock keeps the countdowns exactly as the notices leave them.
  secondClock.reset();  // the countdowns stay as the notices leave them
  const std::string own = "[" + N(Session().player.playerId);
  struct Case {
    const char* name;
    const char* code;
    std::string entries;
    int32_t joined, countdown, sinceResult;  // before
    int32_t joinedAfter, countdownAfter, phase;
    std::vector<std::string> sent, log;
  } cases[] = {
      // clang-format off
      {"opening cuts a long countdown", "HeroesWar.OPEN_HEROES_WAR", "", 1, 35, 0, 0, 20, 3, {}, {"[阵营]即将开始"}},
      {"opening now waits 3 s", "HeroesWar.OPEN_HEROES_WAR", "", 0, 0, 0, 0, 3, 3, {}, {"[阵营]即将开始"}},
      {"opening keeps an unknown time", "HeroesWar.OPEN_HEROES_WAR", "", 0, -1, 0, 0, -1, 3, {}, {"[阵营]即将开始"}},
      {"the end", "HeroesWar.END_HEROES_WAR", "", 1, 12, 0, 0, -1, 0, {}, {"[阵营]结束了"}},
      {"joining the first camp", "HeroesWar.PLAYER_JOIN_HEROES_WAR", own + ",\"英雄\",3,0,0,0]",
       0, 9, 0, 1, 9, 0, {}, {"[阵营]加入[贪狼]队伍"}},
      {"joining the second camp", "HeroesWar.PLAYER_JOIN_HEROES_WAR", "[5,\"别人\",3,0,0,0]," + own + ",\"英雄\",4,0,0,0]",
       0, 9, 0, 1, 9, 0, {}, {"[阵营]加入[破军]队伍"}},
      {"another player joins", "HeroesWar.PLAYER_JOIN_HEROES_WAR", "[5,\"别人\",3,0,0,0]",
       0, 9, 0, 0, 9, 0, {}, {}},
      {"a camp sent as text", "HeroesWar.PLAYER_JOIN_HEROES_WAR", own + ",\"英雄\",\"3\",0,0,0]",
       0, 9, 0, 0, 9, 0, {}, {}},
      {"the id in an entry of another list", "HeroesWar.PLAYER_JOIN_HEROES_WAR", own + ",0,3]",
       0, 9, 0, 0, 9, 0, {}, {}},
      {"leaving the queue asks the cooldown", "HeroesWar.PLAYER_EXIT_HEROES_WAR", own + ",\"英雄\",3,0,0,0]",
       1, 9, 0, 0, 32, 0, {"get_player_war_cd_time [23]"}, {"[阵营]32秒后继续"}},
      {"leaving while not queued", "HeroesWar.PLAYER_EXIT_HEROES_WAR", own + ",\"英雄\",3,0,0,0]",
       0, 9, 0, 0, 9, 0, {}, {}},
      {"a status change 3 s after the last result request", "HeroesWar.UPDATE_PLAYER_HEROES_STATUS",
       own + ",\"英雄\",3,0,0,0]", 0, 9, 3, 0, 9, 0, {}, {}},
      {"a status change 4 s after it", "HeroesWar.UPDATE_PLAYER_HEROES_STATUS",
       own + ",\"英雄\",3,0,0,0]", 0, 9, 4, 0, 9, 0, {"get_war_result []"}, {}},
      {"a status change 4 s before it", "HeroesWar.UPDATE_PLAYER_HEROES_STATUS",
       own + ",\"英雄\",3,0,0,0]", 0, 9, -4, 0, 9, 0, {"get_war_result []"}, {}},
      {"new war figures", "HeroesWar.UPDATE_PLAYER_HEROES_WAR_INFO", "", 0, 9, 4, 0, 9, 0, {"get_war_result []"}, {}},
      {"battles start", "HeroesWar.START_WAR", "", 0, 9, 0, 0, 9, 0, {"get_war_result []"}, {}},
      {"joining is open again", "HeroesWar.CAN_JOIN_HEROES_WAR", "",
       1, 9, 0, 0, 32, 0, {"get_player_war_cd_time [23]"}, {"[阵营]32秒后继续"}},
      {"the leaders change", "HeroesWar.UPDATE_TOP_WINNER", "", 1, 9, 0, 1, 9, 0, {}, {}},
      // clang-format on
  };
  // The opening notice lowers a countdown of 35 to 20, raises 0 to 3, keeps -1, sets phase 3 and
  // clears formationDone. The end notice sets the countdown to -1 and clears the timed-event flag,
  // joined and battlesSinceResult. A join counts only when the player's own id is in the first
  // list with a numeric camp: 3 logs 贪狼 and 4 logs 破军. Leaving while queued, or joining opening
  // again, queries the cooldown and sets 32. Every notice sets the multi-mission wait to -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& s = Session();
    ClearLog();
    War() = CampWarState{};
    War().inScene = 1;
    War().buffLevel = 30;
    War().battlesSinceResult = 2;
    War().formationDone = 1;
    War().joined = c.joined;
    // The last result request is placed sinceResult seconds before server time. A status change
    // asks for the result when that gap is 4 or more, or negative as in the -4 case, but not when
    // it is 3.
    War().lastResultRequest = s.connection.serverTime - c.sinceResult;
    Countdown() = c.countdown;
    Cooldown(30);
    s.flags.inTimedEvent = 1;
    s.runState.eventPhase = 0;
    s.countdowns[multiMissionWait] = 0;
    Notice("[" + Status(c.code) + ",[" + c.entries + "],[],[],[]]");
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(War().joined, c.joinedAfter);
    EXPECT_EQ(Countdown(), c.countdownAfter);
    EXPECT_EQ(s.runState.eventPhase, c.phase);
    EXPECT_EQ(s.countdowns[multiMissionWait], -1);
    EXPECT_EQ(LogLines(), c.log);
    const bool ended = std::string(c.code) == "HeroesWar.END_HEROES_WAR";
    const bool opened = std::string(c.code) == "HeroesWar.OPEN_HEROES_WAR";
    EXPECT_EQ(s.flags.inTimedEvent, ended ? 0 : 1);
    EXPECT_EQ(War().battlesSinceResult, ended ? 0 : 2);
    EXPECT_EQ(War().formationDone, ended || opened ? 0 : 1);
    EXPECT_EQ(War().inScene, 1);
    EXPECT_EQ(War().buffLevel, 30);
  }
  // A notice of one value is no notice at all.
  Notice("[" + Status("HeroesWar.END_HEROES_WAR") + "]");
  // A notice with one value changes nothing. "[99,[]]" has two values and already sets the wait to
  // -1, so the end notice's effect is checked again from 0.
  Notice("[99,[]]");
  EXPECT_EQ(Session().countdowns[multiMissionWait], -1);
  Session().countdowns[multiMissionWait] = 0;
  Notice("[" + Status("HeroesWar.END_HEROES_WAR") + "]");
  EXPECT_EQ(Session().countdowns[multiMissionWait], 0);
}

// Push sends the body through the full decoder. An id found only in the third list does not join,
// while the same notice with the player in the first list does.
TEST_F(CampWarTest, TheDecoderMergesTheNoticesListsIntoThePlayerList) {
  // Only an entry of another list holds the player's id: no join.
  Push("Mod_HeroesWar_Base", "notify",
       "[" + Status("HeroesWar.PLAYER_JOIN_HEROES_WAR") + ",[[5,\"别人\",3,0,0,0]],[[1,2,[]]],[[" +
           N(Session().player.playerId) + ",0,3]],[]]");
  EXPECT_EQ(War().joined, 0);
  Push("Mod_HeroesWar_Base", "notify",
       "[" + Status("HeroesWar.PLAYER_JOIN_HEROES_WAR") + ",[[" + N(Session().player.playerId) +
           ",\"英雄\",3,0,0,0]],[[1,2,[]]],[[7,0,3]],[]]");
  EXPECT_EQ(War().joined, 1);
}

TEST_F(CampWarTest, TheOwnBattleReportDecides) {
  secondClock.reset();
  const std::string me = N(Session().player.playerId);
  const auto report = [](const std::string& winner, const std::string& loser, const std::string& winnerName,
                         const std::string& loserName) {
    // Each report holds winner id, loser id, their names, then 5 fame and 1000 coins for the
    // winner and 1 fame and 100 coins for the loser.
    return "[" + winner + "," + loser + ",\"" + winnerName + "\",\"" + loserName + "\",0,0,0,5,1000,1,100,0,0]";
  };
  struct Case {
    const char* name;
    std::string reports;
    int32_t countdown;
    int32_t joinedAfter, countdownAfter, sinceResultAfter;
    std::vector<std::string> sent, log;
  } cases[] = {
      // clang-format off
      {"a bye without a loser", report(me, "0", "英雄", ""), 10, 1, 40, 0, {}, {"[阵营]英雄轮空,获得铜币1000"}},
      {"a bye without a winner", report("0", me, "", "英雄"), 10, 1, 40, 0, {}, {"[阵营]英雄轮空,获得铜币1000"}},
      {"won", report(me, "999", "英雄", "敌人"), 10, 1, 10, 0, {"finish_war []"},
       {"[阵营]你战胜[敌人];声望+5,铜钱+1000"}},
      {"lost", report("999", me, "敌人", "英雄"), 55, 0, 32, 0, {"get_player_war_cd_time [23]", "finish_war []"},
       {"[阵营][敌人]战胜你;声望+1,铜钱+100", "[阵营]32秒后继续"}},
      {"a stranger whose name holds the nickname comes first",
       report("111", "222", "英雄之敌", "路人") + "," + report(me, "999", "英雄", "敌人"), 10, 1, 10, 0,
       {"finish_war []"}, {"[阵营]你战胜[敌人];声望+5,铜钱+1000"}},
      {"only strangers", report("111", "222", "英雄之敌", "英雄"), 10, 1, 10, 2, {}, {}},
      // clang-format on
  };
  // The report is matched by id, not by name, so a stranger whose name contains the nickname is
  // skipped. With id 0 on the other side, the report is a bye: it logs 1000 coins and raises the
  // countdown from 10 to 40. A win sends finish_war and keeps the countdown. A loss clears joined,
  // queries the cooldown and sets 32. A report about strangers only leaves battlesSinceResult at
  // 2, while every other case resets it to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    War().joined = 1;
    War().battlesSinceResult = 2;
    Countdown() = c.countdown;
    Cooldown(30);
    DispatchHeroesWarReply(Session(), "notify_report", Json::Parse("[[" + c.reports + "]]"));
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(War().joined, c.joinedAfter);
    EXPECT_EQ(Countdown(), c.countdownAfter);
    EXPECT_EQ(War().battlesSinceResult, c.sinceResultAfter);
    EXPECT_EQ(LogLines(), c.log);
  }
}

TEST_F(CampWarTest, TheWarResultClosesTheBattleAndALossAsksTheCooldown) {
  secondClock.reset();  // the countdown stays as the result leaves it
  struct Case {
    const char* name;
    bool won;
    int cooldown;
    int32_t countdown;
    std::vector<std::string> sent;
    int32_t joined, countdownAfter;
    std::vector<std::string> log;
  } cases[] = {
      {"won: a long countdown is cut to 40", true, 30, 55, {"finish_war []"}, 1, 40, {"[阵营]战胜了"}},
      {"won: no known time stays so", true, 30, -1, {"finish_war []"}, 1, -1, {"[阵营]战胜了"}},
      {"lost: the cooldown and 2 s",
       false,
       30,
       55,
       {"finish_war []", "get_player_war_cd_time [23]"},
       0,
       32,
       {"[阵营]战败了", "[阵营]32秒后继续"}},
      {"lost: a long cooldown is cut to 40",
       false,
       60,
       5,
       {"finish_war []", "get_player_war_cd_time [23]"},
       0,
       40,
       {"[阵营]战败了", "[阵营]62秒后继续"}},
  };
  // A win sends finish_war and lowers a countdown over 40 to 40, but keeps -1. A loss also clears
  // joined and queries the cooldown. The countdown becomes cooldown plus 2, capped at 40: a
  // cooldown of 60 logs 62 but stores 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    War().joined = c.won ? 0 : 1;
    War().battlesSinceResult = 2;
    Countdown() = c.countdown;
    Cooldown(c.cooldown);
    const std::string winner = c.won ? N(Session().player.playerId) : "999";
    // The first list's first entry holds the winner's id.
    DispatchHeroesWarReply(Session(), "get_war_result", Json::Parse("[[[" + winner + ",[],[]]],0,0,0,0,0,0,0,0]"));
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(War().joined, c.joined);
    EXPECT_EQ(War().battlesSinceResult, 0);
    EXPECT_EQ(Countdown(), c.countdownAfter);
    EXPECT_EQ(LogLines(), c.log);
  }
}

// The end of a battle waits twice: closing it pauses a second when its send
// fails, and a lost battle asks for the cooldown. A login that takes the
// session over, or the user's quit, inside either wait leaves the battle's
// outcome unwritten: the new player's session keeps its own state, its own
// awaited reply and its log.
TEST_F(CampWarTest, ABattleEndThatOutlivesItsSessionOrTheProgramWritesNothingMore) {
  secondClock.reset();  // the countdowns stay as the handlers leave them
  // ClosingPause is the one-second pause after a failed finish_war send. CooldownWait is the wait
  // for the cooldown reply after a loss.
  enum class Wait { ClosingPause, CooldownWait };
  struct Case {
    const char* name;
    const char* reply;  // "get_war_result" or "notify_report"
    bool won;
    Wait wait;
    bool quit;  // else a takeover
    std::vector<std::string> log, sent;
  } cases[] = {
      {"won result, takeover in the pause", "get_war_result", true, Wait::ClosingPause, false, {}, {}},
      {"lost result, takeover in the pause", "get_war_result", false, Wait::ClosingPause, false, {}, {}},
      {"won result, quit in the pause", "get_war_result", true, Wait::ClosingPause, true, {}, {}},
      {"lost result, quit in the cooldown wait",
       "get_war_result",
       false,
       Wait::CooldownWait,
       true,
       {"[阵营]战败了"},
       {"finish_war []", "get_player_war_cd_time [23]"}},
      {"lost report, quit in the cooldown wait",
       "notify_report",
       false,
       Wait::CooldownWait,
       true,
       {"[阵营][敌人]战胜你;声望+1,铜钱+100"},
       {"get_player_war_cd_time [23]"}},
  };
  // The cooldown comes after both waits, when it comes at all.
  constexpr int kLateCooldownMs = 2000;
  // The cooldown reply is delayed 2000 ms, so it arrives only after either wait has begun and the
  // takeover or quit has happened.
  server->On("get_player_war_cd_time")
      .After(kLateCooldownMs)
      .Reply("Mod_Player_Base", "get_player_war_cd_time", "[30]");
  // Each case restores this copy, so every case starts logged in on the same live connection.
  const SessionContext base = Session();  // logged in on a live connection
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pumping first lets the previous case's late cooldown reply arrive and be dropped before this
    // case's state is set.
    Pump(kLateCooldownMs);  // the late answer of the case before
    InstallSession(base);
    ClearLog();
    server->ClearRequests();
    SessionContext& s = Session();
    const std::string me = N(s.player.playerId);
    // A fresh, unconnected client makes the finish_war send fail, which forces the closing pause.
    if (c.wait == Wait::ClosingPause) s.connection.gameClient = MakeGameClient();  // closed: the send fails
    s.connection.replyWait = 0;
    s.runState.campWarState.joined = 1;
    s.countdowns[campWarCooldown] = 55;
    // The next session has a different id, its own reply wait and its own war state. The checks
    // can then tell whether the old battle's outcome was written into it.
    SessionContext next = base;
    next.player.playerId = base.player.playerId + 1;
    next.connection.replyWait = 3;
    next.runState.campWarState.joined = 0;
    next.runState.campWarState.battlesSinceResult = 2;
    next.countdowns[campWarCooldown] = 55;
    bool struck = false;
    // Fires once at 500 ms, inside the handler's wait. The exchange guard stops a second firing,
    // and each firing either begins a quit or installs the next session.
    VirtualTimer during(pump, 500, [&] {
      if (std::exchange(struck, true)) return;
      if (c.quit) {
        BeginQuit();
      } else {
        InstallSession(next);
      }
    });
    const std::string winner = c.won ? me : "999";
    if (std::string_view(c.reply) == "get_war_result") {
      DispatchHeroesWarReply(s, c.reply, Json::Parse("[[[" + winner + ",[],[]]],0,0,0,0,0,0,0,0]"));
    } else {
      DispatchHeroesWarReply(s, c.reply, Json::Parse("[[[999," + me + ",\"敌人\",\"英雄\",0,0,0,5,1000,1,100,0,0]]]"));
    }
    // Makes sure the takeover or quit actually happened during the dispatch and not after it.
    ASSERT_TRUE(struck);
    // Quitting is undone so that the requests already sent can be read back.
    ResetQuitting();  // so that the server reads what was sent
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(LogLines(), c.log);
    // In every case the cooldown countdown stays at 55. A loss interrupted in its wait logs the
    // loss and sends its requests but never stores the cooldown.
    EXPECT_EQ(Countdown(), 55);
    if (!c.quit) {
      EXPECT_EQ(Session().player.playerId, next.player.playerId);
      EXPECT_EQ(War().joined, 0);
      EXPECT_EQ(War().battlesSinceResult, 2);
      EXPECT_EQ(Session().connection.replyWait, 3);
    }
  }
}

TEST_F(CampWarTest, ClosingABattleEndsNoWaitItRunsInside) {
  SessionContext& s = Session();
  // A pending action and reply wait are set here, to check that sending finish_war leaves both as
  // they were.
  s.connection.pendingAction = "get_buff";
  s.connection.replyWait = 3;
  EXPECT_EQ(RequestHeroesWarFinishWar(s), 1);
  EXPECT_EQ(s.connection.pendingAction, "get_buff");
  EXPECT_EQ(s.connection.replyWait, 3);
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"finish_war []"}));

  // A won battle's report arrives while the join waits: the battle is closed
  // and the join still gets its answer.
  const std::string me = N(s.player.playerId);
  // The join is first answered by a won report; the join's own SUCCESS follows 1500 ms later.
  // Handling the report inside the join's wait sends finish_war, and the join still returns 1
  // after at least 1500 ms.
  server->On("join_heroes_war")
      .Reply("Mod_HeroesWar_Base", "notify_report", "[[[" + me + ",999,\"英雄\",\"敌人\",0,0,0,5,1000,1,100,0,0]]]")
      .After(1500)
      .Reply("Mod_HeroesWar_Base", "join_heroes_war", "[" + Status("HeroesWar.SUCCESS") + "]");
  War().joined = 0;
  int sent = 0;
  EXPECT_GE(Timed([&] { return RequestHeroesWarJoinHeroesWar(s); }, sent), 1500);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(War().battlesSinceResult, 1);
  EXPECT_EQ(War().joined, 1);
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"join_heroes_war []", "finish_war []"}));
}

TEST_F(CampWarTest, ASchedulerPassEntersTheSceneBuysBuffAndJoins) {
  SessionContext& s = Session();
  s.settings.campWarInsightInspire = true;
  s.player.skillPoints = 200;
  // The window began a minute ago and has 30 minutes to run, so a pass may act.
  War().windowStart = s.connection.serverTime - 60;
  War().windowEnd = s.connection.serverTime + 1800;
  const std::string success = Status("HeroesWar.SUCCESS");
  server->On("open_heroes_war").Reply("Mod_HeroesWar_Base", "open_heroes_war", "[1,0,0,0,0,0,0,0,0,[]]");
  server->On("get_buff").Reply("Mod_HeroesWar_Base", "get_buff", "[20]");
  // The first buy answers 30 and later buys answer 50. With these replies the pass sends exactly
  // two buys.
  server->Once("buy_buff").Reply("Mod_HeroesWar_Base", "buy_buff", "[" + success + ",10,30]");
  server->On("buy_buff").Reply("Mod_HeroesWar_Base", "buy_buff", "[" + success + ",20,50]");
  server->On("join_heroes_war").Reply("Mod_HeroesWar_Base", "join_heroes_war", "[" + success + "]");
  // One scheduler tick runs the whole sequence: cooldown query, scene entry, buff query, two buys,
  // both camps' player lists, then the join. It leaves the player in the scene, formation done,
  // joined, and in the timed event.
  OnAutoPlayTimerTick();
  EXPECT_EQ(Sent(8), (std::vector<std::string>{"get_player_war_cd_time [23]", "open_heroes_war []", "get_buff []",
                                               "buy_buff [17]", "buy_buff [17]", "get_heroes_player [3]",
                                               "get_heroes_player [4]", "join_heroes_war []"}));
  EXPECT_EQ(War().inScene, 1);
  EXPECT_EQ(War().formationDone, 1);
  EXPECT_EQ(War().joined, 1);
  EXPECT_EQ(s.flags.inTimedEvent, 1);
  EXPECT_TRUE(Logged("[阵营]参加战斗成功"));
}

// A cooldown of 30 stops the pass after the query, with the countdown at 32. A queued player waits
// for the battle with the countdown at 40. When the window is over, the pass asks for new open
// times. Unanswered joins make the pass ask for the result before joining again. With three of
// them, it also re-enters the scene first.
TEST_F(CampWarTest, APassWaitsForTheCooldownTheBattleOrTheWindow) {
  struct Case {
    const char* name;
    int cooldown;
    int32_t joined, sinceResult, endIn;
    std::vector<std::string> sent;
    int32_t countdownAfter, inTimedEvent;
  } cases[] = {
      // clang-format off
      {"still cooling down", 30, 0, 0, 1800, {"get_player_war_cd_time [23]"}, 32, 0},
      {"queued: wait for the battle", 30, 1, 0, 1800, {}, 40, 1},
      {"the window is over", 0, 0, 0, -1, {"get_player_war_cd_time [23]", "get_heroes_open_time []"}, 8, 0},
      {"one join unanswered", 0, 0, 1, 1800,
       {"get_player_war_cd_time [23]", "get_war_result []", "get_heroes_player [3]", "get_heroes_player [4]",
        "join_heroes_war []"}, 8, 1},
      {"three joins unanswered", 0, 0, 3, 1800,
       {"get_player_war_cd_time [23]", "get_war_result []", "open_heroes_war []", "get_heroes_player [3]",
        "get_heroes_player [4]", "join_heroes_war []"}, 8, 1},
      // clang-format on
  };
  server->On("open_heroes_war").Reply("Mod_HeroesWar_Base", "open_heroes_war", "[1,0,0,0,0,0,0,0,0,[]]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& s = Session();
    s.flags.inTimedEvent = 0;
    // The war state is rebuilt for each case: in the scene, formation done, and only the case's
    // joined, battle count and window end set.
    War() = CampWarState{};
    War().inScene = 1;
    War().formationDone = 1;
    War().joined = c.joined;
    War().battlesSinceResult = c.sinceResult;
    War().windowEnd = s.connection.serverTime + c.endIn;
    Countdown() = 0;
    Cooldown(c.cooldown);
    RunCampWar(s);
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(s.flags.inTimedEvent, c.inTimedEvent);
    // Every case ends with joined cleared, including the queued case.
    EXPECT_EQ(War().joined, 0);
    // The countdown ticks while the pass waits; what it was set to shows as
    // an upper bound.
    EXPECT_LE(Countdown(), c.countdownAfter);
    // The countdown is expected within 10 seconds below the value set, which allows for ticks
    // during the pass.
    EXPECT_GT(Countdown(), c.countdownAfter - 10);
  }
}

}  // namespace
}  // namespace yz::test
