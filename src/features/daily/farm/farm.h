#pragma once
// The herb farm (药园): coin trees planted with 仙露 (bought with ingots when
// the user allows), 仙令 trees, and one experience tree per free farmland
// for a partner; the farm module's requests, its replies and the role
// choice.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;
struct FarmRoleRecord;
struct FarmlandRecord;

// Herb kinds the routine plants.
inline constexpr int32_t kExpTreeKind = 2;
inline constexpr int32_t kCoinTreeKind = 3;
inline constexpr int32_t kXianlingTreeKind = 6;

// The scheduler's routine.
void RunHerbFarm(SessionContext& session);

// The id of the highest-level farm role other than the player's own (with
// anyLevel false: the highest one below the player's level); 0 when none
// qualifies. Leaves farmRoles sorted highest first.
int32_t PickFarmRole(SessionContext& session, bool anyLevel);
// Stable sort by level.
void SortFarmRoles(std::vector<FarmRoleRecord>& roles, bool highestFirst);
// Whether the first farm role of that id is below the player's level.
bool IsFarmRoleBelowPlayer(const SessionContext& session, int32_t roleId);
// Stable sort by sortKey.
void SortFarmlands(std::vector<FarmlandRecord>& farmlands, bool highestFirst);

// The log's labels of a planting or harvest: the role in brackets (empty
// for the kinds no role plants) and the herb kind.
std::string FarmRoleLabel(int32_t kind, const std::string& roleName);
std::string HerbKindLabel(int32_t kind);

// Each waits 3 s (the farmland list 5 s); 1 once sent (also when the wait ran
// out), 0 when nothing went out.
int RequestFarmBuyCoinTreeCount(SessionContext& session);
int RequestFarmGetHerbsSeed(SessionContext& session, int32_t kind);
int RequestFarmRefreshHerbsSeed(SessionContext& session, int32_t kind);
int RequestFarmPlantHerbs(SessionContext& session, int32_t landId, int32_t roleId, int32_t kind);
int RequestFarmBuyCoinTreeCountInfo(SessionContext& session);
int RequestFarmHarvest(SessionContext& session, int32_t landId);
int RequestFarmXianlingTreeCountInfo(SessionContext& session);
int RequestFarmGetFarmlandinfoList(SessionContext& session);
int RequestFarmGetPlayerRoleinfoList(SessionContext& session);

// Reply dispatcher of Mod_Farm_Base and its handlers.
void DispatchFarmReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnFarmBuyCoinTreeCount(SessionContext& session, const Json& body);
void OnFarmBuyCoinTreeCountInfo(SessionContext& session, const Json& body);
void OnFarmCheckRoleState(SessionContext& session, const Json& body);
void OnFarmGetFarmlandinfoList(SessionContext& session, const Json& body);
void OnFarmGetHerbsSeed(SessionContext& session, const Json& body);
void OnFarmGetPlayerRoleinfoList(SessionContext& session, const Json& body);
void OnFarmGetSimpleFarmlandinfo(SessionContext& session, const Json& body);
void OnFarmHarvest(SessionContext& session, const Json& body);
void OnFarmPlantHerbs(SessionContext& session, const Json& body);
void OnFarmRefreshHerbsSeed(SessionContext& session, const Json& body);
void OnFarmXianlingTreeCountInfo(SessionContext& session, const Json& body);

// Registers the routine, the dispatcher, the four login requests and the
// settings window's role-list request.
void RegisterFarm();

}  // namespace yz
