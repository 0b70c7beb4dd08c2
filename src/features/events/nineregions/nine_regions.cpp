// The nine regions' routine, its request builders and its replies.

#include "features/events/nineregions/nine_regions.h"

#include "engine/formation.h"
#include "platform/pump.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/start_time.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The values index kNineRegionsRequests in order: OpenPanel 0, StartChallenge 1, FightRegion 2.
enum class NineRegionsRequest { OpenPanel, StartChallenge, FightRegion };
// In the order of NineRegionsRequest.
constexpr RequestRow kNineRegionsRequests[] = {
    {"Mod_NineRegions_Base", "open_panel", 3},
    {"Mod_NineRegions_Base", "start_challenge", 3},
    {"Mod_NineRegions_Base", "fight_region", 3},
};

// Both actions share one handler, so either reply can set lastActionOk. Callers clear the flag
// just before the request whose outcome they want to read.
constexpr ActionRow kNineRegionsActions[] = {
    {"fight_region", OnNineRegionsOutcome},
    {"open_panel", OnNineRegionsOutcome},
};

// RunNineRegions returns at level 100 or below, so only level 101 and up climbs.
constexpr int32_t kLevelAbove = 100;
// The stored layer counts cleared layers in the current region. When it reaches 10, the region
// moves on.
constexpr int32_t kLayersPerRegion = 10;
// The loop ends when failures exceed this value, so the eleventh failed fight in a row stops it.
constexpr int kFailuresInARow = 10;  // one more ends the call
constexpr int kFightPauseMs = 2000;
constexpr int kFormationPlan = 13;

// Sends the region and then the layer as two numbers. For example, region 3, layer 4 sends 3 and
// 4.
int SendRegion(SessionContext& session, NineRegionsRequest which, int32_t region, int32_t layer) {
  return SendRequestRow(session, kNineRegionsRequests, which, ArgumentText().Number(region).Number(layer));
}

// After the tenth layer the next region begins at its first.
void NextRegionWhenDone(SessionContext& session) {
  NineRegionsState& state = session.nineRegionsState;
  // Below 10 cleared layers nothing changes. With region 2 and layer 10, the region becomes 3, the
  // layer 0, and a start challenge goes out for region 3, layer 1.
  if (state.layer < kLayersPerRegion) return;
  ++state.region;
  state.layer = 0;
  RequestNineRegionsStartChallenge(session, state.region, 1);
}

// Fights layer after layer until too many fail in a row.
void FightLayers(SessionContext& session, const SessionWatch& watch) {
  // Counts only failures in a row, because each won fight sets it back to 0.
  int failures = 0;
  while (!watch.Ended()) {
    NextRegionWhenDone(session);
    if (watch.Ended()) return;
    NineRegionsState& state = session.nineRegionsState;
    const int32_t region = state.region;
    // The fight targets the layer after the cleared ones. With 3 layers cleared, layer 4 is
    // fought.
    const int32_t layer = state.layer + 1;
    AppendLog(session, "[九界]挑战第" + std::to_string(region) + "界,第" + std::to_string(layer) + "层");
    // Both flags are cleared so that values left from an earlier request cannot count for this
    // fight.
    session.runState.lastActionOk = 0;
    session.runState.nineRegionsRetry = 0;
    RequestNineRegionsFightRegion(session, region, layer);
    if (watch.Ended()) return;
    // A win advances the cleared-layer count. On the next pass NextRegionWhenDone may roll the
    // climb over into the next region.
    if (session.runState.lastActionOk == 1) {
      ++session.nineRegionsState.layer;
      failures = 0;
    } else {
      // When the retry flag is set, the panel is reopened and the challenge restarted at the same
      // next layer before the fight is tried again. The fight still counts as a failure.
      if (session.runState.nineRegionsRetry == 1) {
        RequestNineRegionsOpenPanel(session);
        if (watch.Ended()) return;
        RequestNineRegionsStartChallenge(session, session.nineRegionsState.region, session.nineRegionsState.layer + 1);
        if (watch.Ended()) return;
      }
      ++failures;
    }
    if (failures > kFailuresInARow) return;
    // This is the same defeat test that RunNineRegions makes on entry, checked after every fight.
    if (session.settings.nineRegionsDefeatLimit < session.nineRegionsState.defeats) return;
    // A false result from the two-second pause ends the climb.
    if (!WaitPumping(kFightPauseMs)) return;
  }
}

}  // namespace

int RequestNineRegionsOpenPanel(SessionContext& session) {
  return SendRequestRow(session, kNineRegionsRequests, NineRegionsRequest::OpenPanel);
}
int RequestNineRegionsStartChallenge(SessionContext& session, int32_t region, int32_t layer) {
  // Region 0 always becomes region 1, layer 1, whatever layer is passed.
  if (region == 0) return SendRegion(session, NineRegionsRequest::StartChallenge, 1, 1);
  return SendRegion(session, NineRegionsRequest::StartChallenge, region, layer);
}
int RequestNineRegionsFightRegion(SessionContext& session, int32_t region, int32_t layer) {
  return SendRegion(session, NineRegionsRequest::FightRegion, region, layer);
}

void OnNineRegionsOutcome(SessionContext& session, const Json& body) {
  // The handler only ever sets the flag to 1 and never clears it. A reply that is empty or has
  // another status leaves the flag as it was.
  if (body.Size() >= 1 && StatusIs(body.At(0), "NineRegions.SUCCESS")) session.runState.lastActionOk = 1;
}

void DispatchNineRegionsReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kNineRegionsActions, session, actionName, body);
}

void RunNineRegions(SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  // A busy session or a disabled setting skips the whole routine.
  if (session.player.level <= kLevelAbove || !settings.autoNineRegions || session.flags.busy != 0) return;
  if (session.nineRegionsState.defeats > settings.nineRegionsDefeatLimit) return;
  // With the timed setting on, nothing runs until the configured start time is reached.
  if (settings.nineRegionsTimed && !StartTimeReached(settings.nineRegionsTime)) return;
  // A fresh session fights region 1: the fight request carries the region
  // as it stands, and the server knows no region 0.
  if (session.nineRegionsState.region == 0) session.nineRegionsState.region = 1;
  const SessionWatch watch;
  session.runState.lastActionOk = 0;
  RequestNineRegionsOpenPanel(session);
  // The flag was cleared just before, so only a successful open_panel reply lets the climb go on.
  if (watch.Ended() || session.runState.lastActionOk == 0) return;
  SwitchFormation(session, kFormationPlan);
  if (watch.Ended()) return;
  // Restarts at the layer after the cleared ones, the same layer that the first fight will target.
  RequestNineRegionsStartChallenge(session, session.nineRegionsState.region, session.nineRegionsState.layer + 1);
  if (watch.Ended()) return;
  FightLayers(session, watch);
}

// Replies of Mod_NineRegions_Base are routed by action name through kNineRegionsActions.
void RegisterNineRegions() {
  RegisterRoutine("RunNineRegions", RunNineRegions);
  RegisterReplyDispatcher("Mod_NineRegions_Base", DispatchNineRegionsReply);
}

}  // namespace yz
