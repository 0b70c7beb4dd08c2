/*
 * Checks the auto-play pass started by one timer tick. The pass runs the three timed events and
 * then the daily routines, in one fixed order, and runs only routines that are registered. The
 * timer is stopped for the whole pass and rearmed at 180000 ms afterwards, including when nothing
 * runs for lack of auto-play, a login or a connection. Daily routines are held back while a timed
 * event runs or near an enabled event's start. Each routine is handed whichever session is current
 * when it begins.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/registration.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/main_surface.h"
#include "session/registry.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::FakeClock;
using test::VirtualPump;

// A fixed server time, so each test can set an event start as an offset from it.
constexpr int32_t kNow = 1'700'000'000;

// The timed events, which a pass runs before any daily routine and which are never held back.
std::vector<std::string> TimedOnly() { return {"RunMultiplayerDungeon", "RunWorldBoss", "RunCampWar"}; }

// Every routine of a full pass, in the order it must run them.
std::vector<std::string> AllRoutines() {
  std::vector<std::string> names = TimedOnly();
  for (const char* name : {"RunSendFlowers",        "RunDailyRewards",    "RunTravelEvent",    "RunPetFeeding",
                           "RunMysteryMerchant",    "RunResearchUpgrade", "RunFactionIncense", "RunSevenStarSeal",
                           "RunFateHunting",        "RunHerbFarm",        "RunPeachPicking",   "RunZodiac",
                           "RunLuckyDice",          "RunTower",           "RunNineRegions",    "RunArena",
                           "RunHeroMissions",       "RunWorship",         "RunQuests",         "RunMainLineSweep",
                           "RunMaterialCollection", "RunPractice"}) {
    names.emplace_back(name);
  }
  return names;
}

// A logged-in, auto-playing session with every routine recording its call;
// the main window is a bare widget that owns the scheduler's timer.
class SchedulerTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    // Owned by window_, which deletes it when the fixture ends. The name and parent stand in for
    // the main window's auto-play timer.
    timer_ = new QTimer(&window_);
    timer_->setObjectName(QStringLiteral("AutoPlayTimer"));
    TheMainSurface().window = &window_;
    Prepare();
  }
  // Also between the cases of a table.
  void Prepare() {
    AllocateGlobals();
    ClearRegistries();
    calls_.clear();
    actions_.clear();
    timerRunningDuringPass_ = false;
    // Started here, so a test can see the pass stop it and then start it again at the rearm
    // interval.
    timer_->start(CurrentTiming().autoPlayFirstMs);

    G().autoPlayRunning = 1;
    SessionContext& s = CurrentSession();
    s.player.playerId = 1001;
    s.connection.connectionState = "OnLine";
    s.connection.serverTime = kNow;
    for (const std::string& name : AllRoutines()) {
      RegisterRoutine(name, [this, name](SessionContext& session) {
        calls_.push_back(name);
        // Once true it stays true for the rest of the pass. The null check covers the case where a
        // routine has deleted the timer.
        timerRunningDuringPass_ = timerRunningDuringPass_ || (timer_ && timer_->isActive());
        const auto action = actions_.find(name);
        if (action != actions_.end()) action->second(session);
      });
    }
  }
  void TearDown() override { TheMainSurface().window = nullptr; }

  void ExpectRearmed() {
    EXPECT_TRUE(timer_->isActive());
    // 180000 ms is three minutes, the rearm interval checked after every pass.
    EXPECT_EQ(timer_->interval(), 180000);
  }

  QObject window_;
  QTimer* timer_ = nullptr;
  std::vector<std::string> calls_;
  std::map<std::string, std::function<void(SessionContext&)>> actions_;
  bool timerRunningDuringPass_ = false;
};

TEST_F(SchedulerTest, APassRunsTimedEventsThenDailyRoutinesInOrder) {
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_, AllRoutines());
  // No routine saw the timer running, so it was stopped before the first routine and stayed
  // stopped until the end.
  EXPECT_FALSE(timerRunningDuringPass_);
  ExpectRearmed();
}

TEST_F(SchedulerTest, NothingRunsWithoutAutoPlayALoginOrAConnection) {
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"auto-play off", [] { G().autoPlayRunning = 0; }},
      {"not logged in", [] { CurrentSession().player.playerId = 0; }},
      {"negative player id", [] { CurrentSession().player.playerId = -3; }},
      {"connection lost", [] { CurrentSession().connection.connectionState = "OffLine"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    c.set();
    // Stopping the timer first lets ExpectRearmed show that even a tick that runs nothing starts
    // it again.
    timer_->stop();
    OnAutoPlayTimerTick();
    EXPECT_TRUE(calls_.empty());
    ExpectRearmed();
  }
}

TEST_F(SchedulerTest, ARunningTimedEventKeepsTheDailyRoutinesBack) {
  // Setting the flag during the world boss still lets the camp war after it run. Only the daily
  // routines are held back.
  actions_["RunWorldBoss"] = [](SessionContext& s) { s.flags.inTimedEvent = 1; };
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_, TimedOnly());
  ExpectRearmed();
}

TEST_F(SchedulerTest, DailyRoutinesRestAroundAnEventStart) {
  enum Event { WorldBoss, CampWar, Multi };
  struct Case {
    Event event;
    bool enabled;
    int32_t startFromNow;  // d: the start minus the server time
    bool heldOff;
  };
  // The hold-off window runs from 300 s before the start to 600 s after it for the world boss,
  // 1800 s after for the camp war and 300 s after for the multiplayer dungeon. For example, d =
  // -599 is held off but d = -600 is not. A disabled event never holds anything off.
  const Case cases[] = {
      {WorldBoss, true, 300, true},   {WorldBoss, true, 301, false}, {WorldBoss, true, -599, true},
      {WorldBoss, true, -600, false}, {WorldBoss, true, 0, true},    {CampWar, true, 300, true},
      {CampWar, true, 301, false},    {CampWar, true, -1799, true},  {CampWar, true, -1800, false},
      {Multi, true, 300, true},       {Multi, true, 301, false},     {Multi, true, -299, true},
      {Multi, true, -300, false},     {WorldBoss, false, 10, false}, {CampWar, false, 10, false},
      {Multi, false, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " enabled " << c.enabled << " d " << c.startFromNow);
    Prepare();
    SessionContext& s = CurrentSession();
    const int32_t start = kNow + c.startFromNow;
    switch (c.event) {
      case WorldBoss:
        s.settings.worldBossEnabled[2] = c.enabled;  // any boss counts, not only the selected one
        s.runState.worldBossState.startTime = start;
        break;
      case CampWar:
        s.settings.autoCampWar = c.enabled;
        s.runState.campWarState.windowStart = start;
        break;
      case Multi:
        s.settings.autoMultiMission = c.enabled;
        s.runState.multiplayerState.startTime = start;
        break;
    }
    OnAutoPlayTimerTick();
    // The timed events themselves always get their turn.
    EXPECT_EQ(calls_, c.heldOff ? TimedOnly() : AllRoutines());
    ExpectRearmed();
  }
}

// The start times stay as a fresh session has them, so enabling all three events is not enough to
// hold the routines off.
TEST_F(SchedulerTest, AnEventWithoutAKnownStartHoldsNothingOff) {
  SessionContext& s = CurrentSession();
  s.settings.worldBossEnabled[1] = true;
  s.settings.autoCampWar = true;
  s.settings.autoMultiMission = true;
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_, AllRoutines());
}

// Registered in a scrambled order but run in pass order. Names with no registered routine are
// passed over without error.
TEST_F(SchedulerTest, RoutinesThatAreNotInstalledAreSkipped) {
  ClearRegistries();
  std::vector<std::string> seen;
  for (const char* name : {"RunPractice", "RunWorldBoss", "RunHerbFarm"}) {
    RegisterRoutine(name, [&seen, name](SessionContext&) { seen.emplace_back(name); });
  }
  OnAutoPlayTimerTick();
  EXPECT_EQ(seen, (std::vector<std::string>{"RunWorldBoss", "RunHerbFarm", "RunPractice"}));
  ExpectRearmed();
}

TEST_F(SchedulerTest, AStartCommandDuringAWaitDoesNotStartASecondPass) {
  FakeClock clock;
  VirtualPump pump(clock);
  const int64_t before = clock.MonotonicMs();
  bool pressed = false;
  // WaitPumping advances the fake clock by 30000 ms. The nested tick arrives while the pass is
  // still running. The pressed flag keeps a rerun of this routine from waiting and ticking again.
  actions_["RunPetFeeding"] = [this, &pressed](SessionContext&) {
    WaitPumping(30000);
    if (pressed) return;
    pressed = true;
    OnAutoPlayTimerTick();  // the toolbar's start, pressed while we wait
    EXPECT_FALSE(timer_->isActive());
  };
  OnAutoPlayTimerTick();
  // Each routine appears once, so the nested tick ran nothing. The single 30000 ms advance below
  // confirms the same thing.
  EXPECT_EQ(calls_, AllRoutines());
  EXPECT_EQ(clock.MonotonicMs() - before, 30000);  // one wait, in virtual time
  ExpectRearmed();

  // The guard ends with the pass: the next tick runs normally.
  calls_.clear();
  actions_.clear();
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_, AllRoutines());
}

// Replaces the fixture's recorders with ones that check the session they are handed against the
// current one.
TEST_F(SchedulerTest, EachRoutineGetsTheSessionThatIsCurrentWhenItStarts) {
  std::vector<int32_t> playerIds;
  for (const std::string& name : AllRoutines()) {
    RegisterRoutine(name, [&playerIds, name](SessionContext& s) {
      EXPECT_EQ(&s, &CurrentSession());
      playerIds.push_back(s.player.playerId);
      if (name == "RunTravelEvent") {
        // A login during this routine's wait installs a new session.
        SessionContext fresh;
        fresh.player.playerId = 2002;
        InstallSession(std::move(fresh));
      }
    });
  }
  OnAutoPlayTimerTick();
  ASSERT_EQ(playerIds.size(), 25u);
  // Index 5 is RunTravelEvent: three timed events, then RunSendFlowers, RunDailyRewards and
  // RunTravelEvent. The routine after it already sees the session it installed.
  EXPECT_EQ(playerIds[5], 1001);  // RunTravelEvent
  EXPECT_EQ(playerIds[6], 2002);
  EXPECT_EQ(playerIds.back(), 2002);
}

// The camp war, last of the timed events, installs a session whose multiplayer start is 60 s
// ahead. The daily routines are then held off, so the check reads that new session and not the one
// the pass began with.
TEST_F(SchedulerTest, TheHoldOffReadsTheSessionLeftByTheTimedEvents) {
  actions_["RunCampWar"] = [](SessionContext&) {
    SessionContext fresh;
    fresh.player.playerId = 1001;
    fresh.connection.serverTime = kNow;
    fresh.settings.autoMultiMission = true;
    fresh.runState.multiplayerState.startTime = kNow + 60;
    InstallSession(std::move(fresh));
  };
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_, TimedOnly());
}

TEST_F(SchedulerTest, WorksWithoutAMainWindowAndThroughTheTimerHook) {
  TheMainSurface().window = nullptr;
  // With no window to own a timer, the engine's registered hook drives the pass instead.
  RegisterEngine();
  RunTimerHook(TimerHook::AutoPlay);
  EXPECT_EQ(calls_, AllRoutines());
}

TEST_F(SchedulerTest, TheWindowClosingDuringAPassIsNoProblem) {
  // Deletes the timer mid-pass. The remaining routines still run, and the rearm has no timer left
  // to touch.
  actions_["RunArena"] = [this](SessionContext&) {
    delete timer_;
    timer_ = nullptr;
  };
  OnAutoPlayTimerTick();
  EXPECT_EQ(calls_.size(), 25u);
}

}  // namespace
}  // namespace yz
