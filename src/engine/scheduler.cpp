#include "engine/scheduler.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"  // CurrentTiming
#include "platform/pump.h"
#include "session/connection/activity_guard.h"
#include "session/globals.h"
#include "session/main_surface.h"
#include "session/registry.h"

namespace yz {
namespace {

// The timed events, run first in every pass.
constexpr std::array<std::string_view, 3> kTimedEventRoutines = {"RunMultiplayerDungeon", "RunWorldBoss", "RunCampWar"};

// The daily routines in the order a pass runs them.
constexpr std::array<std::string_view, 22> kDailyRoutines = {
    "RunSendFlowers",        "RunDailyRewards",    "RunTravelEvent",    "RunPetFeeding",
    "RunMysteryMerchant",    "RunResearchUpgrade", "RunFactionIncense", "RunSevenStarSeal",
    "RunFateHunting",        "RunHerbFarm",        "RunPeachPicking",   "RunZodiac",
    "RunLuckyDice",          "RunTower",           "RunNineRegions",    "RunArena",
    "RunHeroMissions",       "RunWorship",         "RunQuests",         "RunMainLineSweep",
    "RunMaterialCollection", "RunPractice"};

// Routines wait for replies with the event loop running, so the toolbar's
// start command can call in while a pass is still going.
bool g_passRunning = false;

struct HoldOff {
  bool enabled;
  int32_t start;
  int64_t after;  // seconds after the start that are still held off
};

bool AnyWorldBossEnabled(const AutoPlaySettings& settings) {
  for (const bool enabled : settings.worldBossEnabled) {
    if (enabled) return true;
  }
  return false;
}

// True from 300 s before a timed event's start until a while after it: the
// daily routines leave the player alone then.
bool InEventHoldOff(const SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  const RunState& run = session.runState;
  const HoldOff events[] = {
      {AnyWorldBossEnabled(settings), run.worldBossState.startTime, 600},
      {settings.autoCampWar, run.campWarState.windowStart, 1800},
      {settings.autoMultiMission, run.multiplayerState.startTime, 300},
  };
  for (const HoldOff& event : events) {
    if (!event.enabled || event.start <= 0) continue;
    const int64_t untilStart = int64_t{event.start} - session.connection.serverTime;
    if (untilStart > -event.after && untilStart <= 300) return true;
  }
  return false;
}

void RunPass() {
  {
    const SessionContext& session = CurrentSession();
    if (!G().autoPlayRunning || session.player.playerId <= 0) return;
    if (session.connection.connectionState == "OffLine") return;
  }
  for (const std::string_view name : kTimedEventRoutines) RunRoutine(name);
  const SessionContext& session = CurrentSession();
  if (session.flags.inTimedEvent || InEventHoldOff(session)) return;
  for (const std::string_view name : kDailyRoutines) RunRoutine(name);
}

}  // namespace

// Whatever session is current now: a login during an earlier routine's wait
// replaces the session, and the next routine must work on the new one.
void RunRoutine(std::string_view name) {
  if (IsQuitting()) return;
  const Routine* found = FindRoutine(name);
  if (!found || !*found) return;  // its feature is not part of this build
  const Routine routine = *found;
  routine(CurrentSession());
}

void OnAutoPlayTimerTick() {
  if (g_passRunning) return;
  const ActivityGuard running(g_passRunning);
  const MainTimerPause pause("AutoPlayTimer", &Timing::autoPlayPeriodMs);
  RunPass();
}

}  // namespace yz
