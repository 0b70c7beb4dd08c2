#pragma once
// The arena (竞技): one challenge per call against an opponent picked by the
// user's mode, while challenges are left beyond the ones the user keeps back.
// The panel reply lists the opponents with the player's defeats by each.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;
struct ArenaOpponent;

// The scheduler's routine.
void RunArena(SessionContext& session);
// Orders the opponents by level, lowest first (highest first when
// descending), keeping the order of equal levels.
void SortArenaOpponents(std::vector<ArenaOpponent>& opponents, bool descending);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestSuperSportOpenSuperSport(SessionContext& session);
int RequestSuperSportStartChallenge(SessionContext& session, int32_t rank);

// Reply dispatcher of Mod_SuperSport_Base and its handlers.
void DispatchSuperSportReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnSuperSportOpenSuperSport(SessionContext& session, const Json& body);
void OnSuperSportStartChallenge(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterArena();

}  // namespace yz
