// Replies of the farm module: the farmland and role lists, the seed values,
// the 仙露 and 仙令 counts, and the outcomes of purchases, plantings,
// harvests and seed refreshes, which the log reports under "[药园]".

#include <string>

#include "features/daily/farm/farm.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr NumberColumn<FarmlandRecord> kFarmlandNumbers[] = {
    {0, &FarmlandRecord::landId},  {1, &FarmlandRecord::entry1Value},   {8, &FarmlandRecord::growthSeconds},
    {9, &FarmlandRecord::sortKey}, {10, &FarmlandRecord::entry10Value}, {11, &FarmlandRecord::herbKind},
};
// Text positions of a farmland entry; the role name at 3 is what a harvest reply is matched on.
constexpr TextColumn<FarmlandRecord> kFarmlandTexts[] = {
    {2, &FarmlandRecord::entry2Text},
    {3, &FarmlandRecord::roleName},
};
// A non-number here in any entry drops the whole list, so session.farmlands keeps its old
// contents; the field only records whether the value is 1.
constexpr std::size_t kFarmlandFlagValue = 12;

// Id, level and state positions of a role entry; PickFarmRole and IsFarmRoleBelowPlayer compare
// the level against the player's.
constexpr NumberColumn<FarmRoleRecord> kFarmRoleNumbers[] = {
    {0, &FarmRoleRecord::roleId},
    {3, &FarmRoleRecord::level},
    {9, &FarmRoleRecord::state},
};
constexpr TextColumn<FarmRoleRecord> kFarmRoleTexts[] = {{2, &FarmRoleRecord::name}};

// What follows "[药园]<role>种植<kind>" in the log.
constexpr StatusText kPlantOutcomes[] = {
    {"Farm.SUCCESS", "成功！"},
    {"Farm.NO_ENOUGHT_COIN_TREE_COUNT", "失败，仙露不足"},
    {"Farm.NO_ENOUGHT_XIANLING_TREE_COUNT", "失败，仙令不足"},
    {"Farm.LEVEL_LIMIT", "失败，等级限制了"},
    {"Farm.REACH_MAX_LAND_COUNT", "失败，已到最大土地限制"},
};

// Positions of the planting and harvest results.
constexpr std::size_t kPlantLand = 1;
// The plant reply needs at least 16 values and the harvest reply at least 9, which covers every
// position below.
constexpr std::size_t kPlantRoleName = 4;
constexpr std::size_t kPlantKind = 15;
constexpr std::size_t kHarvestRoleName = 1;
constexpr std::size_t kHarvestGrowth = 6;
constexpr std::size_t kHarvestKind = 7;

// Action names of Mod_Farm_Base replies and the handler each one runs, looked up by
// DispatchFarmReply.
constexpr ActionRow kFarmActions[] = {
    {"buy_coin_tree_count", OnFarmBuyCoinTreeCount},
    {"buy_coin_tree_count_info", OnFarmBuyCoinTreeCountInfo},
    {"check_role_state", OnFarmCheckRoleState},
    {"get_farmlandinfo_list", OnFarmGetFarmlandinfoList},
    {"get_herbs_seed", OnFarmGetHerbsSeed},
    {"get_player_roleinfo_list", OnFarmGetPlayerRoleinfoList},
    {"get_simple_farmlandinfo", OnFarmGetSimpleFarmlandinfo},
    {"harvest", OnFarmHarvest},
    {"plant_herbs", OnFarmPlantHerbs},
    {"refresh_herbs_seed", OnFarmRefreshHerbsSeed},
    {"xianling_tree_count_info", OnFarmXianlingTreeCountInfo},
};

// Kinds that no role of the player plants carry no role label.
bool PlantedWithoutRole(int32_t kind) { return kind == kXianlingTreeKind || kind == 7 || kind == 8; }

// "[药园]" + role label + the verb + kind label.
std::string FarmLine(const char* verb, int32_t kind, const std::string& roleName) {
  // For example, verb "种植", kind 3 and role "甲" give "[药园][甲]种植[仙露树]", while kind 6 gives
  // "[药园]种植[仙令树]" with no role.
  return "[药园]" + FarmRoleLabel(kind, roleName) + verb + HerbKindLabel(kind);
}

}  // namespace

// A kind without a case keeps its number in the label, so kind 5 reads "[未知5]".
std::string HerbKindLabel(int32_t kind) {
  switch (kind) {
    case kXianlingTreeKind:
      return "[仙令树]";
    case 7:
      return "[鲜花]";
    case 8:
      return "[玫瑰]";
    case kExpTreeKind:
      return "[经验树]";
    case kCoinTreeKind:
      return "[仙露树]";
    default:
      return "[未知" + std::to_string(kind) + "]";
  }
}

// Kinds 6, 7 and 8 get an empty label, so FarmLine puts no brackets between "[药园]" and the verb.
std::string FarmRoleLabel(int32_t kind, const std::string& roleName) {
  return PlantedWithoutRole(kind) ? std::string() : "[" + roleName + "]";
}

// The status is at 0; only on success is the 仙露 count at 1 taken, and it replaces dewCount rather
// than adding to it.
void OnFarmBuyCoinTreeCount(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "Farm.SUCCESS")) {
    session.counters.dewCount = body.At(1).AsInt32();
    AppendLog(session, "[药园]购买仙露成功，仙露数:" + std::to_string(session.counters.dewCount));
  } else if (StatusIs(status, "Farm.NO_INGOT")) {
    AppendLog(session, "[药园]购买仙露失败，元宝不足");
  } else {
    AppendLog(session, "[药园]购买仙露失败" + StatusNumberText(status));
  }
}

// The three counts overwrite the session's copies with no status check and no log line.
void OnFarmBuyCoinTreeCountInfo(SessionContext& session, const Json& body) {
  if (body.Size() < 4 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  session.counters.dewCount = body.At(0).AsInt32();
  session.counters.coinTreeInfo1 = body.At(1).AsInt32();  // purchases left
  session.counters.coinTreeInfo2 = body.At(2).AsInt32();  // purchase level
}

// The reply holds the 仙令 count at 0, which replaces xianlingCount.
void OnFarmXianlingTreeCountInfo(SessionContext& session, const Json& body) {
  if (body.Size() < 2 || !PositionsReadAsNumbers(body, {0})) return;
  session.counters.xianlingCount = body.At(0).AsInt32();
}

// The three seed values at 0 to 2 replace herbSeed as a whole.
void OnFarmGetHerbsSeed(SessionContext& session, const Json& body) {
  if (body.Size() < 3 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  session.runState.herbSeed = {body.At(0).AsInt32(), body.At(1).AsInt32(), body.At(2).AsInt32()};
}

// The status is at 0 and the new seed values at 1 to 3; on failure herbSeed stays as it was and
// only the failure is logged.
void OnFarmRefreshHerbsSeed(SessionContext& session, const Json& body) {
  if (body.Size() < 4 || !PositionsReadAsNumbers(body, {0, 1, 2, 3})) return;
  if (StatusIs(body.At(0), "Farm.SUCCESS")) {
    session.runState.herbSeed = {body.At(1).AsInt32(), body.At(2).AsInt32(), body.At(3).AsInt32()};
    AppendLog(session, "[药园]树种品质刷新成功！");
  } else {
    AppendLog(session, "[药园]树种品质刷新失败！");
  }
}

// The list is at 0; records are read, flagged and sorted before they replace session.farmlands, so
// any bad entry leaves the previous list in place.
void OnFarmGetFarmlandinfoList(SessionContext& session, const Json& body) {
  if (body.Size() < 2) return;
  const Json list = body.At(0);
  std::optional<std::vector<FarmlandRecord>> farmlands =
      ReadRecords<FarmlandRecord>(list, {kFarmlandNumbers, kFarmlandTexts});
  if (!farmlands) return;
  // Record i takes its flag from entry i of the same list.
  for (std::size_t i = 0; i < farmlands->size(); ++i) {
    const Json flag = list.At(i).At(kFarmlandFlagValue);
    if (!ReadsAsNumber(flag)) return;
    (*farmlands)[i].entry12IsOne = ReplyNumberIs(flag, 1);
  }
  // Highest sortKey first, before the list is stored.
  SortFarmlands(*farmlands, true);
  session.farmlands = std::move(*farmlands);
}

// The roles are stored unsorted; PickFarmRole sorts farmRoles when it chooses.
void OnFarmGetPlayerRoleinfoList(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  std::optional<std::vector<FarmRoleRecord>> roles =
      ReadRecords<FarmRoleRecord>(body.At(0), {kFarmRoleNumbers, kFarmRoleTexts});
  if (roles) session.farmRoles = std::move(*roles);
}

// On success the new kind and growth time go into the session's farmland of that role. A shortage
// of 仙露 or 仙令 only zeroes its counter without a log line; other failures are logged with their
// status number.
void OnFarmHarvest(SessionContext& session, const Json& body) {
  if (body.Size() < 9 || !PositionsReadAsNumbers(body, {0, kHarvestGrowth, kHarvestKind}) ||
      !ReadsAsText(body.At(kHarvestRoleName))) {
    return;
  }
  const Json status = body.At(0);
  const int32_t kind = body.At(kHarvestKind).AsInt32();
  const std::string roleName = ReplyText(body.At(kHarvestRoleName));
  if (StatusIs(status, "Farm.SUCCESS")) {
    AppendLog(session, FarmLine("收割", kind, roleName) + "成功！");
    // Only the first farmland whose role name matches is updated; land ids play no part here.
    for (FarmlandRecord& farmland : session.farmlands) {
      if (farmland.roleName != roleName) continue;
      farmland.herbKind = kind;
      farmland.growthSeconds = body.At(kHarvestGrowth).AsInt32();
      break;
    }
  } else if (StatusIs(status, "Farm.NO_ENOUGHT_COIN_TREE_COUNT")) {
    session.counters.dewCount = 0;
  } else if (StatusIs(status, "Farm.NO_ENOUGHT_XIANLING_TREE_COUNT")) {
    session.counters.xianlingCount = 0;
  } else {
    AppendLog(session, FarmLine("收割", kind, roleName) + "失败" + StatusNumberText(status));
  }
}

// Every outcome is logged: a listed status adds its text from kPlantOutcomes, and any other adds
// "失败" and the status number.
void OnFarmPlantHerbs(SessionContext& session, const Json& body) {
  if (body.Size() < 16 || !PositionsReadAsNumbers(body, {0, kPlantLand, kPlantKind}) ||
      !ReadsAsText(body.At(kPlantRoleName))) {
    return;
  }
  const Json status = body.At(0);
  const int32_t kind = body.At(kPlantKind).AsInt32();
  const std::string roleName = ReplyText(body.At(kPlantRoleName));
  const std::optional<std::string_view> outcome = TextForStatus(kPlantOutcomes, status);
  AppendLog(session,
            FarmLine("种植", kind, roleName) + (outcome ? std::string(*outcome) : "失败" + StatusNumberText(status)));
  if (StatusIs(status, "Farm.SUCCESS")) {
    const int32_t landId = body.At(kPlantLand).AsInt32();
    // The land is found by id, and its role name is set so that a later harvest reply, which names
    // only the role, finds this land.
    for (FarmlandRecord& farmland : session.farmlands) {
      if (farmland.landId != landId) continue;
      farmland.roleName = roleName;
      break;
    }
  } else if (StatusIs(status, "Farm.NO_ENOUGHT_COIN_TREE_COUNT")) {
    session.counters.dewCount = 0;
  } else if (StatusIs(status, "Farm.NO_ENOUGHT_XIANLING_TREE_COUNT")) {
    session.counters.xianlingCount = 0;
  } else if (StatusIs(status, "Farm.LEVEL_LIMIT")) {
    // The role outgrew the farm: the routine picks again from a fresh list.
    RequestFarmGetPlayerRoleinfoList(session);
  }
}

// The program sends neither request, and nothing depends on their results.
void OnFarmCheckRoleState(SessionContext&, const Json&) {}

// Takes no action on this reply; the action row exists only so the reply is dispatched somewhere.
void OnFarmGetSimpleFarmlandinfo(SessionContext&, const Json&) {}

// The action name selects the handler from kFarmActions.
void DispatchFarmReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kFarmActions, session, actionName, body);
}

}  // namespace yz
