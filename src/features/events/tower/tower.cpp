// The tower routine and its request builders.

#include "features/events/tower/tower.h"

#include "engine/formation.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"
#include "session/requests.h"
#include "session/start_time.h"

namespace yz {
namespace {

// The values index kTowerRequests in order, from GetInfo at 0 to StartChallenge at 5.
enum class TowerRequest { GetInfo, ResetLayer, StopAuto, StartAuto, QuickAuto, StartChallenge };
// In the order of TowerRequest.
constexpr RequestRow kTowerRequests[] = {
    {"Mod_Tower_Base", "get_tower_info", 3},         {"Mod_Tower_Base", "reset_layer", 3},
    {"Mod_Tower_Base", "stop_auto_challenge", 3},    {"Mod_Tower_Base", "start_auto_challenge", 3},
    {"Mod_Tower_Base", "quickly_auto_challenge", 3}, {"Mod_Tower_Base", "start_challenge", 3},
};

// The routine skips players below level 45; level 45 itself climbs.
constexpr int32_t kLowestLevel = 45;
// With towerHoldAt25 set, a next layer of 25 or higher stops the climbing and only a refresh may
// happen.
constexpr int32_t kHoldLayer = 25;
constexpr int32_t kHoldSeconds = 1200;
// The cooldown kind passed to the war cooldown request, whose reply can set towerCooldown.
constexpr int32_t kTowerCooldownKind = 19;
constexpr int kFormationPlan = 10;

// A refresh needs at least one refresh left and no block on refreshing.
bool RefreshReady(const TowerState& tower) { return tower.refreshesLeft > 0 && tower.refreshBlock == 0; }

// Resets the tower and climbs it automatically and quickly; the replies
// log how each step went. False when a login replaced the session.
bool RefreshTower(SessionContext& session, TowerSellFlags sell, const SessionWatch& watch) {
  // The steps run in this order: reset, stop any automatic climb, start the automatic climb,
  // finish it quickly, then read the tower info so TowerState reflects the result. Each step
  // checks whether the session was replaced before the next one.
  RequestTowerResetLayer(session);
  if (watch.Ended()) return false;
  RequestTowerStopAutoChallenge(session);
  if (watch.Ended()) return false;
  RequestTowerStartAutoChallenge(session, sell);
  if (watch.Ended()) return false;
  RequestTowerQuicklyAutoChallenge(session, sell);
  if (watch.Ended()) return false;
  RequestTowerGetTowerInfo(session);
  return !watch.Ended();
}

// Appends the blue and then the purple flag after the given arguments. For example, a start
// challenge for layer 7 in sell mode 2 sends 7, 1, 1.
ArgumentText SellArguments(ArgumentText arguments, TowerSellFlags sell) {
  return arguments.Number(sell.blue).Number(sell.purple);
}

}  // namespace

TowerSellFlags TowerSellFlagsOf(int32_t sellMode) {
  // Mode 1 gives {1, 0}, mode 2 gives {1, 1}, and any other value, negatives included, gives {0,
  // 0}.
  if (sellMode == 1) return {1, 0};
  if (sellMode == 2) return {1, 1};
  return {};
}

int RequestTowerGetTowerInfo(SessionContext& session) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::GetInfo);
}
int RequestTowerResetLayer(SessionContext& session) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::ResetLayer);
}
int RequestTowerStopAutoChallenge(SessionContext& session) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::StopAuto);
}
int RequestTowerStartAutoChallenge(SessionContext& session, TowerSellFlags sell) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::StartAuto, SellArguments({}, sell));
}
int RequestTowerQuicklyAutoChallenge(SessionContext& session, TowerSellFlags sell) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::QuickAuto, SellArguments({}, sell));
}
int RequestTowerStartChallenge(SessionContext& session, int32_t layer, TowerSellFlags sell) {
  return SendRequestRow(session, kTowerRequests, TowerRequest::StartChallenge,
                        SellArguments(ArgumentText().Number(layer), sell));
}

void RunTower(SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  if (session.player.level < kLowestLevel || !settings.autoTower) return;
  if (session.towerState.defeatCount > settings.towerDefeatLimit) return;
  if (session.countdowns[towerCooldown] != 0 || session.flags.busy != 0) return;
  if (settings.towerTimed && !StartTimeReached(settings.towerTime)) return;
  const TowerSellFlags sell = TowerSellFlagsOf(settings.towerSellMode);
  const SessionWatch watch;

  RequestTowerGetTowerInfo(session);
  // The info reply fills challengesLeft, and with none left the call ends.
  if (watch.Ended() || session.towerState.challengesLeft <= 0) return;
  // The 1200 s cooldown makes later calls return at the cooldown check until it has run down. The
  // call returns here whether or not a refresh was possible.
  if (session.towerState.nextLayer >= kHoldLayer && session.settings.towerHoldAt25) {
    session.countdowns[towerCooldown] = kHoldSeconds;
    if (RefreshReady(session.towerState)) RefreshTower(session, sell, watch);
    return;
  }
  RequestPlayerGetPlayerWarCdTime(session, kTowerCooldownKind);
  // A nonzero cooldown after the reply means the tower cannot be fought yet.
  if (watch.Ended() || session.countdowns[towerCooldown] != 0) return;
  // One defeat short of the limit, a fresh climb is started. The limit then
  // stands at 0 in memory, so this happens once until the settings are
  // loaded again; with a limit of 0 every later call would spend a reset.
  int32_t& defeatLimit = session.settings.towerDefeatLimit;
  if (defeatLimit > 0 && session.towerState.defeatCount >= defeatLimit - 1 && RefreshReady(session.towerState)) {
    // The limit is zeroed even if the refresh that follows fails. From then on, the entry check
    // stops every call while the defeat count is above 0.
    defeatLimit = 0;
    if (!RefreshTower(session, sell, watch)) return;
  }
  // The next layer comes from the info reply read at the start of this call, or from the one at
  // the end of a refresh.
  const int32_t layer = session.towerState.nextLayer;
  AppendLog(session, "[六道]开始爬第" + std::to_string(layer) + "层");
  // Formation plan 10 is put up before the challenge request goes out.
  SwitchFormation(session, kFormationPlan);
  if (watch.Ended()) return;
  RequestTowerStartChallenge(session, layer, sell);
}

// Replies of Mod_Tower_Base are routed to DispatchTowerReply, whose handlers keep TowerState.
void RegisterTower() {
  RegisterRoutine("RunTower", RunTower);
  RegisterReplyDispatcher("Mod_Tower_Base", DispatchTowerReply);
}

}  // namespace yz
