// The world-boss pass and the execution timer on the fake game server.

#include <string>
#include <vector>

#include "features/events/events_fixture.h"

namespace yz::test {
namespace {

// A fight result as the server writes it: the war reports and the rewards
// are two lists, which the decoder merges into one.
std::string FightReply(const std::string& status, int64_t healthBefore, int64_t damage) {
  // The report puts the boss's health before the hit as the last value of its innermost list, and
  // the decoder subtracts the damage from it, so FightReply(success, 1'000'000, 150'000) leaves
  // serverHp at 850,000.
  const std::string report = "[1,2,[[0,0,[]],[0,0,[[0,0,0,0," + std::to_string(healthBefore) + "]]]]]";
  // The reward list pairs a kind with an amount: kind 0 with 500 is logged as 铜币+500, and kind 10
  // carries the damage, logged as BOSS血量-150000.
  return "[0," + status + ",[" + report + "],[[0,500],[10," + std::to_string(damage) + "]],0]";
}

class WorldBossRoutine : public TimedEventTest {
 protected:
  // Every test starts in a session ready for boss 1. The town entry is answered at (100,400), the
  // moves at (600,300), and boss 1 is in phase 1 with 1,000,000 health.
  void SetUp() override {
    TimedEventTest::SetUp();
    ReadyForBossOne(Session());
    AnswerEnterTown(100, 400);
    AnswerMoves(600, 300);
    BossData(1, 1'000'000);
  }

  // Installs a standing answer, so a later call replaces what every following get_world_boss_data
  // request gets. The third value is the phase and the ninth is the health.
  void BossData(int phase, int64_t health) {
    server->On("get_world_boss_data")
        .Reply("Mod_WorldBoss_Base", "get_world_boss_data",
               "[1,\"擎天木\"," + N(phase) + ",0,600,300,0,0," + N(health) + ",10000000]");
  }

  // Boss 1 opens a minute from now and stays open for half an hour.
  void Schedule() {
    const int32_t now = Session().connection.serverTime;
    // Gives seconds into the day as the list push counts them, taken from the server clock shifted
    // by 28,800 seconds. An open time of sinceMidnight + 60 is what puts the countdown at 60.
    const int32_t sinceMidnight = (now + 28800) % 86400;
    Push("Mod_WorldBoss_Base", "get_world_boss_list",
         "[[[1,0,0,0,0," + N(sinceMidnight + 60) + "," + N(sinceMidnight + 1800) + "]]]");
  }

  // Every tick must leave the execution timer running at its normal period, whatever path the tick
  // took.
  void ExpectTimerRearmed() {
    EXPECT_TRUE(timer_->isActive());
    EXPECT_EQ(timer_->interval(), kExecutionPeriodMs);
  }

  WorldBossState& Boss() { return Session().runState.worldBossState; }
};

TEST_F(WorldBossRoutine, AnEventRunsFromTheOpenPushToTheKill) {
  SessionContext& s = Session();
  s.settings.worldBossInsightInspire[1] = true;
  s.settings.worldBossReviveHp[1] = 100;  // 1,000,000
  s.settings.worldBossIngotRevive[1] = 1;
  s.settings.worldBossRebirthHp[1] = 90;  // 900,000
  s.settings.worldBossRebirthTime[1] = -1;
  const std::string success = Status("WorldBoss.ACTION_SUCCESS");
  // Two one-shot successes come before the standing COMBAT_LIMIT answer, so the pass inspires
  // three times and stops at the refusal.
  server->Once("strengthen_combat").Reply("Mod_WorldBoss_Base", "strengthen_combat", "[0,0," + success + "]");
  server->Once("strengthen_combat").Reply("Mod_WorldBoss_Base", "strengthen_combat", "[0,0," + success + "]");
  server->On("strengthen_combat")
      .Reply("Mod_WorldBoss_Base", "strengthen_combat", "[0,0," + Status("WorldBoss.COMBAT_LIMIT") + "]");
  // Every fight succeeds and takes 150,000 from the 1,000,000 the report states.
  server->On("fight_world_boss")
      .Reply("Mod_WorldBoss_Base", "fight_world_boss", FightReply(success, 1'000'000, 150'000));
  // The revive's answer comes after the push that ends the cooldown.
  server->On("clear_death_cd")
      .Reply("Mod_WorldBoss_Base", "reset_death_cd", "[0]")
      .Reply("Mod_WorldBoss_Base", "clear_death_cd", "[" + success + "]");
  // Two rebirths succeed. The third super_reborn gets the MAX_TIMES refusal, which ends the run of
  // rebirths.
  for (int i = 0; i < 2; ++i) {
    server->Once("super_reborn")
        .Reply("Mod_WorldBoss_Base", "fight_world_boss", FightReply(success, 1'000'000, 150'000));
  }
  server->On("super_reborn")
      .Reply("Mod_WorldBoss_Base", "fight_world_boss", FightReply(Status("WorldBoss.MAX_TIMES"), 0, 0));

  Schedule();
  EXPECT_EQ(Boss().bossIndex, 1);
  // The boss opens 60 seconds after the list push, so the countdown is set to exactly that gap.
  EXPECT_EQ(s.countdowns[worldBossCountdown], 60);

  // The boss opens: one pass enters the map, walks to the ready spot,
  // inspires until the server's limit and fights.
  Push("Mod_WorldBoss_Base", "open_world_boss", "[1,\"擎天木\",1]");
  // The first move walks from the entry point (100,400) to the ready spot (500,365), and the
  // second starts and ends there.
  EXPECT_EQ(Sent(8),
            (std::vector<std::string>{"enter_town [10]", "move_to [100,400,500,365]", "move_to [500,365,500,365]",
                                      "get_world_boss_data []", "strengthen_combat [0]", "strengthen_combat [0]",
                                      "strengthen_combat [0]", "fight_world_boss [1]"}));
  EXPECT_EQ(Boss().inBossMap, 1);
  EXPECT_EQ(s.flags.inTimedEvent, 1);
  EXPECT_EQ(Boss().serverHp, 850'000);
  EXPECT_EQ(Boss().rebirthsLeft, 5);
  EXPECT_TRUE(Logged("[BOSS]铜币+500;BOSS血量-150000;"));

  // Killed: the cooldown runs; the revive's answers end it and the fight
  // goes out in the same tick.
  Push("Mod_WorldBoss_Base", "player_death_cd", "[0," + N(s.player.playerId) + ",15]");
  // The death push sets a 15-second cooldown. worldBossIngotRevive allows one paid revive, which
  // clears it, so the fight follows inside the same tick.
  OnExecutionTimerTick();
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"clear_death_cd []", "fight_world_boss [1]"}));
  EXPECT_EQ(Boss().paidRevives, 1);
  ExpectTimerRearmed();

  // Killed again: the one paid revive is spent; the health is below the
  // rebirth threshold, so the rebirths go out until the server refuses one.
  Push("Mod_WorldBoss_Base", "player_death_cd", "[0," + N(s.player.playerId) + ",12]");
  // paidRevives has already reached the one allowed, and 850,000 is below the 90% threshold of
  // 900,000, so rebirths are sent instead of a revive.
  OnExecutionTimerTick();
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"super_reborn []", "super_reborn []", "super_reborn []"}));
  // The MAX_TIMES refusal sets rebirthsLeft to 0, although it started at 5 and only two rebirths
  // succeeded.
  EXPECT_EQ(Boss().rebirthsLeft, 0);
  ExpectTimerRearmed();

  // The kill push takes the player home.
  Push("Mod_WorldBoss_Base", "defeat_world_boss", "[1,\"擎天木\",0,0,\"某人\",10000000,[[1,\"甲\"],[2,\"乙\"]]]");
  // The kill sends the player back to town 1, and phase 2 marks the boss as beaten.
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"enter_town [1]"}));
  EXPECT_EQ(Boss().phase, 2);
  EXPECT_EQ(Boss().inBossMap, 0);
  EXPECT_EQ(s.flags.inTimedEvent, 0);
  EXPECT_EQ(s.player.townId, 1);
  EXPECT_TRUE(Logged("[BOSS]某人击杀了擎天木"));
  EXPECT_TRUE(Logged("[BOSS]前三名:甲;乙;"));

  // Nothing more to do for this boss.
  Pump(2000);
  OnExecutionTimerTick();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(WorldBossRoutine, TheAboutToOpenPushPreparesAndWaitsForTheOpening) {
  // Phase 0 in the boss data matches the about-to-open state the push announces with its last
  // value 0.
  BossData(0, 0);
  Schedule();
  Push("Mod_WorldBoss_Base", "open_world_boss", "[1,\"擎天木\",0]");
  const std::vector<std::string> sent = Sent(4);
  EXPECT_EQ(sent.front(), "enter_town [10]");
  EXPECT_EQ(sent.back(), "get_world_boss_data []");
  // After preparing, the pass waits for the opening instead of fighting: the countdown is set to
  // 170 and the boss phase stays 0.
  EXPECT_EQ(Session().countdowns[worldBossCountdown], 170);
  EXPECT_EQ(Boss().phase, 0);
  EXPECT_EQ(Session().runState.eventPhase, 1);
  // Map entry is logged at least a second after the about-to-open notice, so the push waits before
  // entering.
  EXPECT_GE(LastStampSeconds("[Boss]进入BOSS地图") - LastStampSeconds("[BOSS]BOSS[擎天木]挑战即将开始"), 1);
  EXPECT_TRUE(Logged("[Boss]state=0"));
}

TEST_F(WorldBossRoutine, ALoginDuringTheOpeningWaitEndsThePreparation) {
  Schedule();
  bool replaced = false;
  // Half a second into the push's wait, another login takes the session over.
  VirtualTimer login(pump, 500, [&] {
    if (replaced) return;
    replaced = true;
    SessionContext next = CurrentSession();
    next.countdowns[worldBossCountdown] = 33;
    InstallSession(next);
  });
  Push("Mod_WorldBoss_Base", "open_world_boss", "[1,\"擎天木\",0]");
  Pump(1500);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(Sent().empty());
  EXPECT_GT(Session().countdowns[worldBossCountdown], 30);  // not the 170 of a finished preparation
  // The replacing session's 33 may only have ticked down during the remaining second, which shows
  // the preparation wrote nothing into it.
  EXPECT_LE(Session().countdowns[worldBossCountdown], 33);
}

TEST_F(WorldBossRoutine, APassWithoutAUsableBossWaits) {
  // With no boss picked, the pass asks for both boss lists and retries in 5 seconds. A picked boss
  // switched off in the settings sends nothing and waits 1800 seconds.
  struct Case {
    const char* name;
    int32_t bossIndex;
    bool enabled;
    std::vector<std::string> sent;
    int32_t countdown;
    std::string log;
  } cases[] = {
      {"no boss picked", 0, true, {"get_world_boss_list [1]", "get_world_boss_list [0]"}, 5, "[Boss]Boss信息异常"},
      {"a boss the user left out", 2, false, {}, 1800, "[Boss]赤炎兽Boss挂机未开启"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& s = Session();
    ClearLog();
    s.settings.worldBossEnabled[2] = c.enabled;
    Boss().bossIndex = c.bossIndex;
    // An end time 600 seconds away keeps the event open, so only the boss choice decides the
    // outcome.
    Boss().endTime = s.connection.serverTime + 600;
    s.countdowns[worldBossCountdown] = 0;
    RunWorldBoss(s);
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    EXPECT_EQ(s.countdowns[worldBossCountdown], c.countdown);
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
  }
}

TEST_F(WorldBossRoutine, APassLeavesTheMapOnceTheBossIsGone) {
  SessionContext& s = Session();
  BossData(1, 0);
  Boss().bossIndex = 1;
  Boss().phase = 1;
  Boss().inBossMap = 1;
  Boss().formationChecked = 1;
  Boss().endTime = s.connection.serverTime + 600;
  Boss().rateStartTime = s.connection.serverTime - 301;
  s.player.townId = 10;
  s.flags.inTimedEvent = 1;
  RunWorldBoss(s);
  // Health 0 in the data makes the pass return to town 1 and ask for the list again.
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"get_world_boss_data []", "enter_town [1]", "get_world_boss_list [1]"}));
  EXPECT_EQ(Boss().inBossMap, 0);
  EXPECT_EQ(s.flags.inTimedEvent, 0);
  EXPECT_TRUE(Logged("[Boss]BOSS HP:0;退出BOSS地图"));
}

TEST_F(WorldBossRoutine, NearTheKillAPlayerAboveLevel30BuysNoRevive) {
  secondClock.reset();  // the death cooldown stays where the case puts it
  // Only the level-31 player near the kill sends no clear_death_cd. Level 30 near death and level
  // 31 not near death both clear the cooldown.
  struct Case {
    int32_t level, nearDeath;
    std::vector<std::string> sent;
  } cases[] = {
      {30, 1, {"clear_death_cd []"}},
      {31, 1, {}},
      {31, 0, {"clear_death_cd []"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + N(c.level) + ", near death " + N(c.nearDeath));
    SessionContext& s = Session();
    s.player.level = c.level;
    s.player.positionX = 500;  // at the ready spot already
    s.settings.worldBossReviveHp[1] = 100;
    s.settings.worldBossIngotRevive[1] = -1;
    Boss().bossIndex = 1;
    Boss().phase = 1;
    Boss().hpEstimate = 500'000;
    Boss().nearDeath = c.nearDeath;
    Boss().revivePending = 0;
    // A 15-second cooldown is pending in every case, so each tick weighs a revive.
    s.countdowns[worldBossCountdown] = 15;
    OnExecutionTimerTick();
    EXPECT_EQ(Sent(c.sent.size()), c.sent);
    ExpectTimerRearmed();
  }
}

TEST_F(WorldBossRoutine, TheFormationIsTheOneOfTheBossTheMapEntryLeft) {
  SessionContext& s = Session();
  s.settings.autoFormation = true;
  const std::string plan = "[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1]";
  // Plans exist for keys 1, 5 and 6 with the same content, so only the key picked can differ.
  s.settings.formationPlans = Json::Parse(R"({"1":)" + plan + R"(,"5":)" + plan + R"(,"6":)" + plan + "}");
  Boss().bossIndex = 1;
  Boss().phase = 1;
  Boss().endTime = s.connection.serverTime + 600;
  s.countdowns[worldBossCountdown] = 0;
  // Boss 1's map is entered, and a report on boss 2 comes with the entry.
  server->On("Mod_Town_Base", "enter_town")
      .Raw(server->Packet("Mod_Town_Base", "enter_town", EnteredTown(500, 400)) +
           server->Packet("Mod_WorldBoss_Base", "hurt_world_boss", "[2,5000000,0]"));
  RunWorldBoss(s);
  EXPECT_EQ(Sent(8),
            (std::vector<std::string>{"enter_town [10]", "super_deploy_list []", "super_deploy_list []",
                                      "get_world_boss_data []", "move_to [500,400,600,300]",
                                      "move_to [600,300,600,300]", "fight_world_boss [1]", "enter_town [10]"}));
  EXPECT_EQ(s.runState.currentFormationPlan, 5);  // boss 2's plan, not boss 1's 6
  EXPECT_TRUE(Logged("[Boss]检查换阵结束"));
}

TEST_F(WorldBossRoutine, TheTimerIsStoppedDuringATickAndRearmedAtEveryExit) {
  SessionContext& s = Session();
  s.settings.autoCampWar = true;
  int campWarRuns = 0;
  bool timerRanDuringTick = false;
  // Replaces the camp-war routine with a counter. It also records whether the timer is running
  // inside the tick and asks for a nested tick.
  RegisterRoutine("RunCampWar", [&](SessionContext&) {
    ++campWarRuns;
    timerRanDuringTick = timerRanDuringTick || timer_->isActive();
    OnExecutionTimerTick();  // a tick asked for inside this one does nothing
  });
  struct Case {
    const char* name;
    bool autoPlay;
    int runs;
  } cases[] = {{"auto-play off", false, 0}, {"a tick that runs the camp war", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    campWarRuns = 0;
    G().autoPlayRunning = c.autoPlay ? 1 : 0;
    s.countdowns[worldBossCountdown] = 5;
    s.countdowns[campWarCooldown] = 0;
    // The timer is started at a 5 ms interval, so the rearm check shows the tick restored
    // kExecutionPeriodMs instead of keeping the old period.
    timer_->start(5);
    OnExecutionTimerTick();
    // With auto-play off no routine runs. With it on, the camp war runs once, and the nested tick
    // adds no second run.
    EXPECT_EQ(campWarRuns, c.runs);
    ExpectTimerRearmed();
  }
  // The timer was inactive during every camp-war run.
  EXPECT_FALSE(timerRanDuringTick);
}

TEST_F(WorldBossRoutine, TheLoginAndTheMainWindowReachBothEvents) {
  SessionContext& s = Session();
  EXPECT_TRUE(RunPostLoginRequest("RequestWorldBossGetWorldBossList", s));
  // The optional third argument becomes the request's value, sending [1] instead of [0].
  EXPECT_TRUE(RunPostLoginRequest("RequestWorldBossGetWorldBossList", s, 1));
  EXPECT_TRUE(RunPostLoginRequest("RequestHeroesWarGetHeroesOpenTime", s));
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"get_world_boss_list [0]", "get_world_boss_list [1]",
                                               "get_heroes_open_time []"}));
  // With the timer stopped and auto-play off, the execution hook must still restart the timer.
  timer_->stop();
  G().autoPlayRunning = 0;
  RunTimerHook(TimerHook::Execution);
  ExpectTimerRearmed();
  // Both routines are found by name in the registry.
  EXPECT_NE(FindRoutine("RunWorldBoss"), nullptr);
  EXPECT_NE(FindRoutine("RunCampWar"), nullptr);
}

}  // namespace
}  // namespace yz::test
