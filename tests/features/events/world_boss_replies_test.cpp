// The world boss's schedule, boss data, fight results and pushes, on
// decoded bodies.

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "features/events/events_fixture.h"

namespace yz::test {
namespace {

class WorldBossReplies : public ServiceReplyTest {
 protected:
  void SetUp() override {
    ServiceReplyTest::SetUp();
    // Every test here starts with the server clock at kMidnightUtc, the reference point for all
    // expected times.
    session.connection.serverTime = kMidnightUtc;
  }
  WorldBossState& Boss() { return session.runState.worldBossState; }
  void Reply(const std::string& action, const std::string& body) {
    DispatchWorldBossReply(session, action, Json::Parse(body));
  }
  static std::string N(int64_t value) { return std::to_string(value); }
  // One schedule entry: boss, phase, start and end as the server lists them.
  static std::string Entry(int boss, int phase, int64_t start, int64_t end) {
    return "[" + N(boss) + ",0,0," + N(phase) + ",0," + N(start) + "," + N(end) + "]";
  }
};

// For bosses 1 and 2, a time of 12 h means noon in UTC+8, which is 4 h after kMidnightUtc. The
// countdown is start minus server time: 0 marks an open boss and -1 means nothing to wait for.
TEST_F(WorldBossReplies, TheScheduleReplyPicksTheBossAndItsCountdown) {
  constexpr int32_t kHour = 3600;
  struct Case {
    const char* name;
    int32_t serverTime;
    std::string entries;
    int32_t bossIndex, phase, startTime, endTime, countdown;
  } cases[] = {
      // Times of bosses 1 and 2 count from midnight in UTC+8, boss 3's from 1970.
      {"noon in UTC+8 is four hours after midnight UTC", kMidnightUtc, Entry(1, 0, 12 * kHour, 13 * kHour), 1, 0,
       kMidnightUtc + 4 * kHour, kMidnightUtc + 5 * kHour, 4 * kHour},
      {"the last second of the server's day: today's noon is over", kMidnightUtc + 16 * kHour - 1,
       Entry(2, 0, 12 * kHour, 13 * kHour), 2, 0, kMidnightUtc + 4 * kHour, kMidnightUtc + 5 * kHour, -1},
      {"the first second of the next day: the next noon", kMidnightUtc + 16 * kHour,
       Entry(2, 0, 12 * kHour, 13 * kHour), 2, 0, kMidnightUtc + 28 * kHour, kMidnightUtc + 29 * kHour, 12 * kHour},
      {"boss 3's times stand as they are", kMidnightUtc, Entry(3, 0, kMidnightUtc + 100, kMidnightUtc + 900), 3, 0,
       kMidnightUtc + 100, kMidnightUtc + 900, 100},
      {"an open boss listed after an earlier one wins", kMidnightUtc,
       Entry(2, 0, 7 * kHour, 9 * kHour) + "," + Entry(1, 1, 8 * kHour, 23 * kHour), 1, 1, kMidnightUtc,
       kMidnightUtc + 15 * kHour, 0},
      {"an earlier boss listed after an open one wins", kMidnightUtc,
       Entry(1, 1, 8 * kHour, 23 * kHour) + "," + Entry(2, 0, 7 * kHour, 9 * kHour), 2, 0, kMidnightUtc - kHour,
       kMidnightUtc + kHour, 77},
      {"all closed: nothing to wait for, the old boss stays", kMidnightUtc,
       Entry(1, 2, 12 * kHour, 13 * kHour) + "," + Entry(2, 3, 12 * kHour, 13 * kHour), 2, 1, 0, 0, -1},
  };
  // At 16 h minus a second the UTC+8 day has not ended, so today's noon stays picked although it
  // has passed, giving -1. One second later the next noon at 28 h is picked, 12 h away.
  // Entry(1,1,8 h,…) starts exactly at kMidnightUtc, giving countdown 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = SessionContext{};
    session.connection.serverTime = c.serverTime;
    // The preset boss 2, phase 1 and countdown 77 show what a reply leaves alone. With every entry
    // in phase 2 or 3, boss and phase stay, the times become 0 and the countdown -1. When the boss
    // picked started an hour earlier, the countdown stays 77.
    Boss().bossIndex = 2;
    Boss().phase = 1;
    session.countdowns[worldBossCountdown] = 77;
    Reply("get_world_boss_list", "[[" + c.entries + "]]");
    EXPECT_EQ(Boss().bossIndex, c.bossIndex);
    EXPECT_EQ(Boss().phase, c.phase);
    EXPECT_EQ(Boss().startTime, c.startTime);
    EXPECT_EQ(Boss().endTime, c.endTime);
    EXPECT_EQ(session.countdowns[worldBossCountdown], c.countdown);
    // eventPhase is 1 exactly in the case whose countdown is 0. rateStartTime is the picked start
    // plus 180 s.
    EXPECT_EQ(session.runState.eventPhase, c.countdown == 0 ? 1 : 0);
    if (c.startTime != 0) {
      EXPECT_EQ(Boss().rateStartTime, c.startTime + 180);
    }
  }
}

TEST_F(WorldBossReplies, TheScheduleIgnoresTheLocalTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  // TZ is switched only around the reply and restored before the check. The expected start is
  // therefore the same 4 h after kMidnightUtc as in the schedule test.
  setenv("TZ", "America/New_York", 1);
  tzset();
  Reply("get_world_boss_list", "[[" + Entry(1, 0, 12 * 3600, 13 * 3600) + "]]");
  setenv("TZ", before.c_str(), 1);
  tzset();
  EXPECT_EQ(Boss().startTime, kMidnightUtc + 4 * 3600);
}

TEST_F(WorldBossReplies, ScheduleRepliesMergeByBossAndNeverPickTheBlankEntry) {
  ASSERT_EQ(session.runState.worldBossSchedule.size(), 1u);  // the blank entry a session starts with
  // Boss 1's relative start of 100 is shifted back by the 28800 s offset, while boss 3's absolute
  // start stays as listed. The second reply replaces boss 3's entry, keeps boss 1, and the blank
  // entry is gone.
  Reply("get_world_boss_list", "[[" + Entry(1, 0, 100, 200) + "," + Entry(3, 2, 5, 6) + "]]");
  Reply("get_world_boss_list", "[[" + Entry(3, 0, kMidnightUtc + 50, kMidnightUtc + 60) + "]]");
  const std::vector<WorldBossEntry>& schedule = session.runState.worldBossSchedule;
  EXPECT_EQ(Column(schedule, &WorldBossEntry::bossId), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Column(schedule, &WorldBossEntry::startTime),
            (std::vector<int32_t>{kMidnightUtc - 28800 + 100, kMidnightUtc + 50}));
  // Boss 1 started long ago and is not open: the later boss 3 is no earlier,
  // so the pick keeps boss 1.
  EXPECT_EQ(Boss().bossIndex, 1);

  // An empty list leaves a blank session without any boss to pick.
  session = SessionContext{};
  session.connection.serverTime = kMidnightUtc;
  Reply("get_world_boss_list", "[[]]");
  EXPECT_TRUE(session.runState.worldBossSchedule.empty());
  EXPECT_EQ(session.countdowns[worldBossCountdown], -1);
  // This body has no list at all; the blank session's countdown still reads -1.
  Reply("get_world_boss_list", "[]");
  EXPECT_EQ(session.countdowns[worldBossCountdown], -1);
}

TEST_F(WorldBossReplies, BossDataKeepsTheHealthTheServerHides) {
  // Boss data is read by position: index 0 is the boss, 2 the phase, 4 and 5 the coordinates, 8
  // the health and 9 the full health. Any reply marks lastActionOk.
  Reply("get_world_boss_data", "[2,\"赤炎兽\",1,0,610,320,0,0,5000000,9000000]");
  EXPECT_EQ(session.runState.lastActionOk, 1);
  EXPECT_EQ(Boss().bossIndex, 2);
  EXPECT_EQ(Boss().bossX, 610);
  EXPECT_EQ(Boss().bossY, 320);
  EXPECT_EQ(Boss().serverHp, 5000000);
  EXPECT_EQ(Boss().fullHp, 9000000);
  // Phase 3 with a reported health of 1 keeps serverHp at 5000000 and sets the countdown to 600.
  Reply("get_world_boss_data", "[2,\"赤炎兽\",3,0,610,320,0,0,1,9000000]");
  EXPECT_EQ(Boss().serverHp, 5000000);
  EXPECT_EQ(session.countdowns[worldBossCountdown], 600);
  session.runState.lastActionOk = 0;
  // Even a one-value reply sets lastActionOk, and it leaves phase 3 as it was.
  Reply("get_world_boss_data", "[2]");
  EXPECT_EQ(session.runState.lastActionOk, 1);
  EXPECT_EQ(Boss().phase, 3);
}

// A fight result: status, the war report with the health before the fight,
// and the rewards after it in the same list, as the decoder merges them.
std::string FightResult(const std::string& status, const std::string& health, const std::string& rewards) {
  // An empty health gives a report whose inner list is empty, which the cases treat as having no
  // health path. Empty rewards leave the merged list holding the report only.
  std::string report = "[1,2,[[0,0,[]],[0,0,[[0,0,0,0," + health + "]]]]]";
  if (health.empty()) report = "[1,2,[]]";
  std::string list = report;
  if (!rewards.empty()) list += "," + rewards;
  return "[0," + status + ",[" + report + "],[" + list + "],0]";
}

// Rate is (full minus serverHp after the fight) divided by seconds since rateStartTime, and the
// estimate is serverHp divided by the rate, rounded down. In the first case, 2,500,000 minus
// 1,000,000 damage gives 1,500,000. Then 8,500,000 / 100 = 85,000, and 1,500,000 / 85,000 = 17.6,
// which becomes 17. In the negative case, 6,000,000 / -100 = -60,000, and 4,000,000 / -60,000 =
// -66.7, which becomes -67.
TEST_F(WorldBossReplies, AWonFightUpdatesTheHealthModel) {
  constexpr int64_t kFull = 10'000'000;
  constexpr int32_t kNoEstimate = std::numeric_limits<int32_t>::max();
  const int32_t now = kMidnightUtc;
  struct Case {
    const char* name;
    std::string health, rewards;
    int32_t rateStartTime;
    int64_t serverHp, hpEstimate, damageRate;
    int32_t estimate, nearDeath, rateStartAfter;
    std::string rewardLine;
  } cases[] = {
      {"reported health less the damage", "2500000", "[0,500],[1,20],[2,3],[7,9],[10,1000000]", now - 100, 1'500'000,
       1'500'000, 85'000, 17, 1, now - 100, "[BOSS]铜币+500;经验+20;声望+3;BOSS血量-1000000;"},
      {"no damage entry takes nothing off", "2500000", "[0,500]", now - 100, 2'500'000, 2'500'000, 75'000, 33, 0,
       now - 100, "[BOSS]铜币+500;"},
      {"no health path keeps the estimate", "", "[10,1000000]", now - 100, 3'000'000, 3'000'000, 70'000, 42, 0,
       now - 100, "[BOSS]BOSS血量-1000000;"},
      {"no time elapsed: no rate, no estimate", "2500000", "", now, 2'500'000, 2'500'000, 0, kNoEstimate, 0, 1180,
       "[BOSS]"},
      {"before the measuring starts the rate is negative", "4000000", "", now + 100, 4'000'000, 4'000'000, -60'000, -67,
       0, now + 100, "[BOSS]"},
      // Near death: the kill is expected within the rebirth time (60 s) and
      // 42 s more, the health is below a fifth and falling.
      {"41 s past the rebirth time is near death", "1010000", "", now - 899, 1'010'000, 1'010'000, 10'000, 101, 1,
       now - 899, "[BOSS]"},
      {"42 s past it is not", "1020000", "", now - 898, 1'020'000, 1'020'000, 10'000, 102, 0, now - 898, "[BOSS]"},
      {"a fifth of the full health is not low", "2000000", "", now - 200, 2'000'000, 2'000'000, 40'000, 50, 0,
       now - 200, "[BOSS]"},
  };
  // Without a health path the damage entry is not subtracted: the preset 3,000,000 gives 7,000,000
  // / 100 = 70,000 and an estimate of 42. With no time elapsed the rate is 0, the estimate is the
  // int32 maximum, and rateStartTime becomes 1000 + 180 = 1180.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = SessionContext{};
    ClearLog();
    session.connection.serverTime = now;
    // The rebirth time is read at the boss index, 1 here, which gives the 60 s of the near-death
    // cases.
    session.settings.worldBossRebirthTime[1] = 60;
    Boss().bossIndex = 1;
    Boss().fullHp = kFull;
    Boss().startTime = 1000;
    Boss().serverHp = 3'000'000;
    Boss().hpEstimate = 3'000'000;
    Boss().rateStartTime = c.rateStartTime;
    Boss().revivePending = 1;
    Reply("fight_world_boss", FightResult(Status("WorldBoss.ACTION_SUCCESS"), c.health, c.rewards));
    EXPECT_EQ(Boss().serverHp, c.serverHp);
    EXPECT_EQ(Boss().hpEstimate, c.hpEstimate);
    EXPECT_EQ(Boss().damageRate, c.damageRate);
    EXPECT_EQ(session.countdowns[worldBossKillEstimate], c.estimate);
    EXPECT_EQ(Boss().lastKillEstimate, c.estimate);
    // Near death needs an estimate below 60 + 42 = 102 and health below 2,000,000. The case
    // 8,990,000 / 899 = 10,000 gives an estimate of 101 and qualifies. The case with 102 does not,
    // and neither does exactly 2,000,000.
    EXPECT_EQ(Boss().nearDeath, c.nearDeath);
    EXPECT_EQ(Boss().rateStartTime, c.rateStartAfter);
    EXPECT_EQ(Boss().revivePending, 0);
    // Every won fight clears revivePending and sets the countdown to 40.
    EXPECT_EQ(session.countdowns[worldBossCountdown], 40);
    // The reward line lists codes 0, 1, 2 and 10 and skips code 7. The last two lines print the
    // rate and estimate derived above.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "[BOSS]战斗成功;", c.rewardLine, "[BOSS]BOSS伤害:-" + N(c.damageRate) + "血量/秒",
                              "[BOSS]BOSS血量:" + N(c.hpEstimate) + ",预计" + N(c.estimate) + "秒后被击杀！"}));
  }
}

// ACTION_FAILED, NOT_BEGIN and DEATH_STATUS set a 5 s countdown. MISSION_OVER changes nothing and
// logs nothing. The two rebirth refusals zero rebirthsLeft. WORLD_BOSS_DEAD sets phase 3 and
// clears inTimedEvent.
TEST_F(WorldBossReplies, RefusedFightsSetTheirCountdownOrEndTheRebirths) {
  struct Case {
    const char* status;
    int32_t countdown, rebirthsLeft, phase;
    std::vector<std::string> log;
  } cases[] = {
      {"WorldBoss.ACTION_FAILED", 5, 5, 1, {"[BOSS]战斗失败，限制时间还未结束"}},
      {"WorldBoss.NOT_BEGIN", 5, 5, 1, {"[BOSS]BOSS还未开始"}},
      {"WorldBoss.DEATH_STATUS", 5, 5, 1, {"[BOSS]BOSS冷却时间未结束"}},
      {"WorldBoss.MISSION_OVER", 33, 5, 1, {}},
      {"WorldBoss.NOT_ENOUGH_INGOT", 33, 0, 1, {"[BOSS]浴火重生失败,元宝不足"}},
      {"WorldBoss.MAX_TIMES", 33, 0, 1, {"[BOSS]浴火重生失败，次数用完"}},
      {"WorldBoss.WORLD_BOSS_DEAD", 33, 5, 3, {"[BOSS]BOSS已经结束"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    session = SessionContext{};
    ClearLog();
    session.countdowns[worldBossCountdown] = 33;
    session.flags.inTimedEvent = 1;
    Boss().phase = 1;
    Boss().rebirthsLeft = 5;
    Reply("fight_world_boss", FightResult(Status(c.status), "100", ""));
    EXPECT_EQ(session.countdowns[worldBossCountdown], c.countdown);
    EXPECT_EQ(Boss().rebirthsLeft, c.rebirthsLeft);
    EXPECT_EQ(Boss().phase, c.phase);
    EXPECT_EQ(session.flags.inTimedEvent, c.phase == 3 ? 0 : 1);
    EXPECT_EQ(LogLines(), c.log);
  }
  ClearLog();
  // An unknown status is logged with its code, while a reply of only two values is dropped without
  // a line.
  Reply("fight_world_boss", FightResult("99", "100", ""));
  Reply("fight_world_boss", "[0,1]");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[BOSS]战斗异常99"}));
}

// A shown health other than 1 becomes serverHp and the estimate, and the rate is (full minus
// shown) over elapsed seconds. For example, (10,000,000 - 6,000,000) / 100 = 40,000, and 9,999,998
// / 100 is cut to 99,999. With no time elapsed, the rate becomes 0 and replaces 9.
TEST_F(WorldBossReplies, HurtReportsMoveTheEstimateAndTheRate) {
  struct Case {
    const char* name;
    int64_t shown;
    int32_t rateStart;
    int64_t rate, serverHp, estimate, rateAfter;
  } cases[] = {
      {"a shown health sets the rate", 6'000'000, kMidnightUtc - 100, 0, 6'000'000, 6'000'000, 40'000},
      {"in the second the rate starts: no rate", 6'000'000, kMidnightUtc, 9, 6'000'000, 6'000'000, 0},
      {"2 is a health like any other", 2, kMidnightUtc - 100, 0, 2, 2, 99'999},
      {"hidden: extrapolated from the rate", 1, kMidnightUtc - 100, 50'000, 7'000'000, 5'000'000, 50'000},
      {"hidden without a rate: no higher than the last report", 1, kMidnightUtc - 100, 0, 7'000'000, 7'000'000, 0},
      {"hidden past the end: the last report", 1, kMidnightUtc - 100, 200'000, 7'000'000, 7'000'000, 200'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = SessionContext{};
    session.connection.serverTime = kMidnightUtc;
    Boss().fullHp = 10'000'000;
    Boss().serverHp = 7'000'000;
    Boss().damageRate = c.rate;
    Boss().rateStartTime = c.rateStart;
    Reply("hurt_world_boss", "[2," + N(c.shown) + ",0]");
    EXPECT_EQ(Boss().bossIndex, 2);
    EXPECT_EQ(Boss().phase, 1);
    // A shown 1 is hidden: the estimate is full minus rate times elapsed, 10,000,000 - 50,000 ×
    // 100 = 5,000,000, and serverHp and the rate are kept. A rate of 0 would give 10,000,000,
    // above the last report, and 200,000 would give -10,000,000. Both of those fall back to
    // 7,000,000.
    EXPECT_EQ(Boss().serverHp, c.serverHp);
    EXPECT_EQ(Boss().hpEstimate, c.estimate);
    EXPECT_EQ(Boss().damageRate, c.rateAfter);
  }
}

TEST_F(WorldBossReplies, DeathRevivesAndInspiresAreLogged) {
  session.player.playerId = 77;
  // Index 1 is a player id: 78 is someone else's and is ignored, while 77 takes its countdown of
  // 30 from index 2.
  Reply("player_death_cd", "[0,78,30]");
  Reply("player_death_cd", "[0,77,30]");
  EXPECT_EQ(session.countdowns[worldBossCountdown], 30);
  // A successful clear counts a paid revive and brings the countdown from 30 down to 20. The later
  // 15 stays 15.
  Reply("clear_death_cd", "[" + Status("WorldBoss.ACTION_SUCCESS") + "]");
  EXPECT_EQ(session.countdowns[worldBossCountdown], 20);
  EXPECT_EQ(Boss().paidRevives, 1);
  Reply("player_death_cd", "[0,77,15]");
  Reply("clear_death_cd", "[" + Status("WorldBoss.ACTION_SUCCESS") + "]");
  EXPECT_EQ(session.countdowns[worldBossCountdown], 15);
  // Failed and unknown clears only log, so paidRevives ends at 2. The 0-second death notice logs
  // its own line.
  Reply("clear_death_cd", "[" + Status("WorldBoss.NOT_ENOUGH_INGOT") + "]");
  Reply("clear_death_cd", "[99]");
  Reply("player_death_cd", "[0,77,0]");
  EXPECT_EQ(Boss().paidRevives, 2);

  session.player.skillPoints = 400;
  Boss().buffLevel = 30;
  // The status is read from index 2. COMBAT_LIMIT drops skillPoints from 400 to 50 and keeps
  // buffLevel. NOT_ENOUGH_SKILL sets buffLevel to 100, an unknown code is logged, and an empty
  // reply sets lastActionOk without a line.
  Reply("strengthen_combat", "[0,0," + Status("WorldBoss.COMBAT_LIMIT") + "]");
  EXPECT_EQ(session.player.skillPoints, 50);
  EXPECT_EQ(Boss().buffLevel, 30);
  Reply("strengthen_combat", "[0,0," + Status("WorldBoss.NOT_ENOUGH_SKILL") + "]");
  EXPECT_EQ(Boss().buffLevel, 100);
  Reply("strengthen_combat", "[0,0,99]");
  session.runState.lastActionOk = 0;
  Reply("strengthen_combat", "[]");
  EXPECT_EQ(session.runState.lastActionOk, 1);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[BOSS]30秒后复活", "[BOSS]复活成功", "[BOSS]15秒后复活", "[BOSS]复活成功",
                                      "[BOSS]复活失败，元宝不足", "[BOSS]复活操作失败", "[BOSS]成功复活,准备打BOSS",
                                      "[BOSS]达到上限,鼓舞失败", "[BOSS]阅历不足,鼓舞失败", "[BOSS]鼓舞失败99"}));
}

TEST_F(WorldBossReplies, AKillNoticeShowsNamesThatAreNumbersByTheirDigits) {
  // Index 4 names the killer, and index 1 is printed after it. The top-three list prints each
  // entry's second value, whether number or text.
  const std::string numbers = "[1,777,0,0,12345,10000000,[[1,42],[2,\"乙\"]]]";
  struct Case {
    const char* name;
    const char* nickname;
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {"another player's kill", "英雄", numbers, {"[BOSS]12345击杀了777", "[BOSS]前三名:42;乙;"}},
      {"the player's own", "12345", numbers, {"[BOSS]恭喜，你击杀了777", "[BOSS]前三名:42;乙;"}},
      {"a list is no name: the notice is dropped", "英雄", "[1,[7],0,0,\"某人\",10000000,[]]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = SessionContext{};
    ClearLog();
    // The own-kill line is used when the nickname equals the digits of the numeric killer, 12345.
    session.player.nickname = c.nickname;
    session.flags.inTimedEvent = 1;
    Boss().phase = 1;
    Reply("defeat_world_boss", c.body);
    EXPECT_EQ(LogLines(), c.lines);
    // A logged notice sets phase 2 and clears inTimedEvent; a dropped one changes neither.
    EXPECT_EQ(Boss().phase, c.lines.empty() ? 1 : 2);
    EXPECT_EQ(session.flags.inTimedEvent, c.lines.empty() ? 1 : 0);
  }
}

TEST_F(WorldBossReplies, TheCloseNoticeEndsTheEventForTheNextOne) {
  Boss().phase = 1;
  Boss().inBossMap = 1;
  session.flags.inTimedEvent = 1;
  // Closing moves phase 1 to 2 and clears inBossMap, so the next event starts from outside the
  // boss map.
  Reply("close_world_boss", "[0]");
  EXPECT_EQ(Boss().phase, 2);
  EXPECT_EQ(Boss().inBossMap, 0);
  EXPECT_EQ(session.flags.inTimedEvent, 0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[BOSS]BOSS挑战结束"}));
}

TEST_F(WorldBossReplies, TheBossTableNamesThreeBosses) {
  EXPECT_EQ(GetWorldBossName(1), "擎天木");
  EXPECT_EQ(GetWorldBossName(3), "刀疤兔");
  // Ids just outside the named range on both sides, 0 and 4, give the placeholder.
  EXPECT_EQ(GetWorldBossName(0), "--");
  EXPECT_EQ(GetWorldBossName(4), "--");
}

}  // namespace
}  // namespace yz::test
