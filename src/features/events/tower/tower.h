#pragma once
// The six-paths tower (六道): one layer climbed per call, the tower reset
// (with the automatic and quick climbs after it) when the player is held at
// layer 25 or is one defeat short of the user's limit. The module's replies
// keep TowerState and its defeat count.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunTower(SessionContext& session);

// What the climbing requests ask the server to sell on the way.
struct TowerSellFlags {
  int32_t blue = 0;
  int32_t purple = 0;
};
// 1 sells blue items, 2 blue and purple ones, anything else nothing.
TowerSellFlags TowerSellFlagsOf(int32_t sellMode);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestTowerGetTowerInfo(SessionContext& session);
int RequestTowerResetLayer(SessionContext& session);
int RequestTowerStopAutoChallenge(SessionContext& session);
int RequestTowerStartAutoChallenge(SessionContext& session, TowerSellFlags sell);
int RequestTowerQuicklyAutoChallenge(SessionContext& session, TowerSellFlags sell);
int RequestTowerStartChallenge(SessionContext& session, int32_t layer, TowerSellFlags sell);

// Reply dispatcher of Mod_Tower_Base and its handlers.
void DispatchTowerReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnTowerGetTowerInfo(SessionContext& session, const Json& body);
void OnTowerQuicklyAutoChallenge(SessionContext& session, const Json& body);
void OnTowerResetLayer(SessionContext& session, const Json& body);
void OnTowerStartAutoChallenge(SessionContext& session, const Json& body);
void OnTowerStartChallenge(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterTower();

}  // namespace yz
