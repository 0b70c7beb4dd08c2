#include "features/daily/farm/farm.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "engine/settings_window/editor_requests.h"
#include "platform/pump.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class FarmRequest {
  BuyCoinTreeCount,
  GetHerbsSeed,
  RefreshHerbsSeed,
  PlantHerbs,
  BuyCoinTreeCountInfo,
  Harvest,
  XianlingTreeCountInfo,
  GetFarmlandinfoList,
  GetPlayerRoleinfoList,
};
// In the order of FarmRequest.
constexpr RequestRow kFarmRequests[] = {
    {"Mod_Farm_Base", "buy_coin_tree_count", 3},      {"Mod_Farm_Base", "get_herbs_seed", 3},
    {"Mod_Farm_Base", "refresh_herbs_seed", 3},       {"Mod_Farm_Base", "plant_herbs", 3},
    {"Mod_Farm_Base", "buy_coin_tree_count_info", 3}, {"Mod_Farm_Base", "harvest", 3},
    {"Mod_Farm_Base", "xianling_tree_count_info", 3}, {"Mod_Farm_Base", "get_farmlandinfo_list", 5},
    {"Mod_Farm_Base", "get_player_roleinfo_list", 3},
};

// Pauses of a planting cycle, so the server has settled the planting and
// the counts before the harvest.
constexpr int kAfterPlantMs = 200;
constexpr int kAfterCountInfoMs = 500;
constexpr int kAfterHarvestMs = 1000;
constexpr int kAfterExpTreePlantMs = 1000;
constexpr int kAfterExpTreeRefreshMs = 1000;

// The seed settings' tree choice.
constexpr int32_t kRefreshCoinTree = 1;
constexpr int32_t kRefreshExpTree = 2;

// Stable insertion sort: each record moves in front of the first earlier one
// whose key is lower (highest first) or higher (lowest first), so records of
// equal keys keep their order.
template <typename Record>
void SortByKey(std::vector<Record>& records, int32_t Record::*key, bool highestFirst) {
  for (std::size_t i = 1; i < records.size(); ++i) {
    const int32_t own = records[i].*key;
    for (std::size_t j = 0; j < i; ++j) {
      const int32_t other = records[j].*key;
      if (highestFirst ? other < own : other > own) {
        std::rotate(records.begin() + static_cast<std::ptrdiff_t>(j), records.begin() + static_cast<std::ptrdiff_t>(i),
                    records.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
      }
    }
  }
}

// One run over the farmlands. Every request waits with the event loop
// running: a reply may replace the farmland or role list meanwhile and a
// login may replace the session, so the farmland is looked up again by its
// position before each use and the run ends once the session is another.
class FarmRun {
 public:
  explicit FarmRun(SessionContext& session) : session_(session) {}

  void Run() {
    const std::size_t count = session_.farmlands.size();
    for (std::size_t i = 0; i < count && i < session_.farmlands.size(); ++i) {
      if (session_.farmlands[i].growthSeconds != 0) continue;
      if (!CoinTrees(i) || !XianlingTrees(i) || !ExpTree(i)) break;
    }
    if (!planted_ || !Alive()) return;
    RequestFarmGetFarmlandinfoList(session_);
    if (Alive()) RequestFarmGetPlayerRoleinfoList(session_);
  }

 private:
  bool Alive() const { return !watch_.Ended(); }
  bool Wait(int ms) const { return WaitPumping(ms) && Alive(); }

  // The id of farmland i now; nothing once the list is shorter or the
  // session is gone.
  std::optional<int32_t> Land(std::size_t i) const {
    if (!Alive() || i >= session_.farmlands.size()) return std::nullopt;
    return session_.farmlands[i].landId;
  }

  // The settings hold any int: twice the count is taken in 64 bits.
  static bool Below2x(int32_t value, int32_t count) { return int64_t{value} < 2 * int64_t{count}; }

  bool CanBuyDew() const {
    const DailyCounters& counters = session_.counters;
    const int64_t level = counters.coinTreeInfo2;  // dewBuyLevel
    return level <= 2 * int64_t{session_.settings.dewPurchaseCount} && counters.coinTreeInfo1 > 0;
  }

  // Refreshes the seed while its quality is below twice the setting, at
  // most that many times.
  bool RefreshSeed(int32_t kind, int pauseMs) {
    for (int32_t t = 0; Below2x(session_.runState.herbSeed.value1, session_.settings.seedRefreshCount) &&
                        t < session_.settings.seedRefreshCount;
         ++t) {
      RequestFarmRefreshHerbsSeed(session_, kind);
      if (!(pauseMs > 0 ? Wait(pauseMs) : Alive())) return false;
    }
    return true;
  }

  // Plants a tree of the kind and harvests it at once; countInfo asks the
  // count that the planting used up.
  bool PlantAndHarvest(std::size_t i, int32_t roleId, int32_t kind, int (*countInfo)(SessionContext&)) {
    std::optional<int32_t> land = Land(i);
    if (!land) return false;
    RequestFarmPlantHerbs(session_, *land, roleId, kind);
    if (!Wait(kAfterPlantMs)) return false;
    countInfo(session_);
    if (!Wait(kAfterCountInfoMs)) return false;
    land = Land(i);
    if (!land) return false;
    RequestFarmHarvest(session_, *land);
    return Wait(kAfterHarvestMs);
  }

  bool CoinTrees(std::size_t i) {
    DailyCounters& counters = session_.counters;
    if (counters.dewCount <= 0 && !CanBuyDew()) return true;
    role_ = PickFarmRole(session_, true);
    if (role_ <= 0) return true;
    // The purchase result changes only dewCount: the count ends this loop.
    for (int32_t j = 0; CanBuyDew() && j < session_.settings.dewPurchaseCount; ++j) {
      RequestFarmBuyCoinTreeCount(session_);
      if (!Alive()) return false;
    }
    const int32_t held = counters.dewCount;
    for (int32_t k = 0; k < held && counters.dewCount > 0; ++k) {
      RequestFarmGetHerbsSeed(session_, kCoinTreeKind);
      if (!Alive()) return false;
      if (session_.settings.seedRefreshTree == kRefreshCoinTree && !RefreshSeed(kCoinTreeKind, 0)) return false;
      if (!PlantAndHarvest(i, role_, kCoinTreeKind, RequestFarmBuyCoinTreeCountInfo)) return false;
    }
    RequestFarmBuyCoinTreeCountInfo(session_);
    return Alive();
  }

  // Runs only once a role was settled in this run: the coin-tree role of
  // this farmland or the experience-tree role of an earlier one.
  bool XianlingTrees(std::size_t i) {
    DailyCounters& counters = session_.counters;
    if (counters.xianlingCount <= 0 || role_ <= 0) return true;
    const int32_t held = counters.xianlingCount;
    for (int32_t k = 0; k < held && counters.xianlingCount > 0; ++k) {
      RequestFarmGetHerbsSeed(session_, kXianlingTreeKind);
      if (!Alive()) return false;
      if (!PlantAndHarvest(i, session_.player.jobId, kXianlingTreeKind, RequestFarmXianlingTreeCountInfo)) {
        return false;
      }
    }
    RequestFarmXianlingTreeCountInfo(session_);
    return Alive();
  }

  // The partner of the settings while it is below the player's level; a
  // partner left at 0 is picked by level. 0 when none can be settled.
  int32_t ExpTreeRole() {
    const AutoPlaySettings& settings = session_.settings;
    if (settings.expTreePartner1 <= 0) return PickFarmRole(session_, false);
    if (IsFarmRoleBelowPlayer(session_, settings.expTreePartner1)) return settings.expTreePartner1;
    if (settings.expTreePartner2 <= 0) return PickFarmRole(session_, false);
    if (IsFarmRoleBelowPlayer(session_, settings.expTreePartner2)) return settings.expTreePartner2;
    return 0;
  }

  // False ends the run over the farmlands: no role could be settled.
  bool ExpTree(std::size_t i) {
    RequestFarmGetHerbsSeed(session_, kExpTreeKind);
    if (!Alive()) return false;
    if (session_.settings.seedRefreshTree == kRefreshExpTree && !RefreshSeed(kExpTreeKind, kAfterExpTreeRefreshMs)) {
      return false;
    }
    role_ = ExpTreeRole();
    if (role_ <= 0) return false;
    std::optional<int32_t> land = Land(i);
    if (!land) return false;
    RequestFarmPlantHerbs(session_, *land, role_, kExpTreeKind);
    if (!Wait(kAfterExpTreePlantMs)) return false;
    land = Land(i);
    if (!land) return false;
    RequestFarmHarvest(session_, *land);
    planted_ = true;
    return Wait(kAfterHarvestMs);
  }

  SessionContext& session_;
  const SessionWatch watch_;
  int32_t role_ = 0;  // carried from one farmland to the next
  bool planted_ = false;
};

struct LoginStep {
  const char* name;
  int (*send)(SessionContext&);
};

constexpr LoginStep kLoginSteps[] = {
    {"RequestFarmGetFarmlandinfoList", RequestFarmGetFarmlandinfoList},
    {"RequestFarmBuyCoinTreeCountInfo", RequestFarmBuyCoinTreeCountInfo},
    {"RequestFarmXianlingTreeCountInfo", RequestFarmXianlingTreeCountInfo},
    {"RequestFarmGetPlayerRoleinfoList", RequestFarmGetPlayerRoleinfoList},
};

}  // namespace

int RequestFarmBuyCoinTreeCount(SessionContext& session) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::BuyCoinTreeCount);
}

int RequestFarmGetHerbsSeed(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::GetHerbsSeed, ArgumentText().Number(kind));
}

int RequestFarmRefreshHerbsSeed(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::RefreshHerbsSeed, ArgumentText().Number(kind));
}

int RequestFarmPlantHerbs(SessionContext& session, int32_t landId, int32_t roleId, int32_t kind) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::PlantHerbs,
                        ArgumentText().Number(landId).Number(roleId).Number(kind));
}

int RequestFarmBuyCoinTreeCountInfo(SessionContext& session) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::BuyCoinTreeCountInfo);
}

int RequestFarmHarvest(SessionContext& session, int32_t landId) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::Harvest, ArgumentText().Number(landId));
}

int RequestFarmXianlingTreeCountInfo(SessionContext& session) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::XianlingTreeCountInfo);
}

int RequestFarmGetFarmlandinfoList(SessionContext& session) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::GetFarmlandinfoList);
}

int RequestFarmGetPlayerRoleinfoList(SessionContext& session) {
  return SendRequestRow(session, kFarmRequests, FarmRequest::GetPlayerRoleinfoList);
}

void SortFarmRoles(std::vector<FarmRoleRecord>& roles, bool highestFirst) {
  SortByKey(roles, &FarmRoleRecord::level, highestFirst);
}

void SortFarmlands(std::vector<FarmlandRecord>& farmlands, bool highestFirst) {
  SortByKey(farmlands, &FarmlandRecord::sortKey, highestFirst);
}

int32_t PickFarmRole(SessionContext& session, bool anyLevel) {
  SortFarmRoles(session.farmRoles, true);
  for (const FarmRoleRecord& role : session.farmRoles) {
    if (role.roleId == session.player.playerId) continue;
    if (anyLevel || role.level < session.player.level) return role.roleId;
  }
  return 0;
}

bool IsFarmRoleBelowPlayer(const SessionContext& session, int32_t roleId) {
  for (const FarmRoleRecord& role : session.farmRoles) {
    if (role.roleId == roleId) return role.level < session.player.level;
  }
  return false;
}

void RunHerbFarm(SessionContext& session) {
  if (!session.settings.autoFarm) return;
  FarmRun(session).Run();
}

void RegisterFarm() {
  RegisterRoutine("RunHerbFarm", RunHerbFarm);
  RegisterReplyDispatcher("Mod_Farm_Base", DispatchFarmReply);
  for (const LoginStep& step : kLoginSteps) {
    RegisterPostLoginRequest(step.name, [send = step.send](SessionContext& s, std::optional<int32_t>) { send(s); });
  }
  TheEditorRequests().farmRoleList = RequestFarmGetPlayerRoleinfoList;
}

}  // namespace yz
