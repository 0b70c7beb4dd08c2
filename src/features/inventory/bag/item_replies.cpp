// The item replies that report an outcome or carry data for other features:
// the panel's moves, use and sale, bag tidying, the super gift, reel data,
// gained items and equipment upgrades.

#include <string>
#include <vector>

#include "engine/settings_window/game_tables.h"
#include "features/inventory/bag/item_handlers.h"
#include "features/inventory/bag/item_lists.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr double kTolerance = 1e-7;
constexpr const char* kSuccess = "Item.ACTION_SUCCESS";

// A reply whose status decides between two log lines.
struct OutcomeReply {
  std::size_t minimumValues;
  const char* successText;
  const char* failureText;
  bool marksSuccess;        // sets lastActionOk, which the panel's moves test
  bool failureShowsStatus;  // the failure line ends with the status number
};

constexpr OutcomeReply kMovePackToWarehouse{2, "[背包]背包移动到仓库成功", "[背包]背包移动到仓库失败", true, false};
constexpr OutcomeReply kMoveWarehouseToPack{2, "[背包]仓库移动到背包成功", "[背包]仓库移动到背包失败", true, false};
constexpr OutcomeReply kSell{3, "[背包]出售成功", "[背包]出售失败", false, true};
constexpr OutcomeReply kUse{2, "[背包]使用成功", "[背包]使用失败", false, true};
constexpr OutcomeReply kClassifyPack{1, "[背包]整理背包成功！", "[背包]整理背包失败！", false, false};
constexpr OutcomeReply kSuperGift{2, "[竞技]领取奖励成功", "[竞技]领取奖励失败", false, false};

bool HasStatus(const Json& body, std::size_t minimumValues) {
  return body.Size() >= minimumValues && ReadsAsNumber(body.At(0));
}

void LogOutcome(SessionContext& session, const Json& body, const OutcomeReply& reply) {
  if (!HasStatus(body, reply.minimumValues)) return;
  const Json status = body.At(0);
  if (StatusIs(status, kSuccess)) {
    if (reply.marksSuccess) session.runState.lastActionOk = 1;
    AppendLog(session, reply.successText);
    return;
  }
  std::string text = reply.failureText;
  if (reply.failureShowsStatus) text += std::to_string(status.AsInt64());
  AppendLog(session, text);
}

// Gained-item entries from this value of their element 1 on are not
// reported.
constexpr double kFirstUnreportedPlace = 200;

}  // namespace

void OnItemMovePackGridItemToWarehouse(SessionContext& session, const Json& body) {
  LogOutcome(session, body, kMovePackToWarehouse);
}

void OnItemMoveWarehouseGridItemToPack(SessionContext& session, const Json& body) {
  LogOutcome(session, body, kMoveWarehouseToPack);
}

void OnItemPlayerSellItem(SessionContext& session, const Json& body) {
  if (HasStatus(body, kSell.minimumValues) && StatusIs(body.At(0), "Item.SOURCE_GRID_EMPTY")) {
    AppendLog(session, "[背包]出售失败,物品格不此物品");
    return;
  }
  LogOutcome(session, body, kSell);
}

void OnItemPlayerUseGridItem(SessionContext& session, const Json& body) { LogOutcome(session, body, kUse); }

void OnItemClassifyPack(SessionContext& session, const Json& body) { LogOutcome(session, body, kClassifyPack); }

void OnItemPlayerGetSuperGift(SessionContext& session, const Json& body) { LogOutcome(session, body, kSuperGift); }

void OnItemGetPlayerUsedEnhanceItem(SessionContext&, const Json&) {}

void OnItemGetFactureReelData(SessionContext& session, const Json& body) {
  if (body.Size() < 7 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json entries = body.At(4);
  if (!IsListOrAbsent(entries)) return;
  std::vector<ReelMaterialEntry> materials;
  materials.reserve(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    // Material, pieces per reel, its name (not kept), the mission that
    // drops it, pieces held.
    const Json entry = entries.At(i);
    if (!IsListOrAbsent(entry) || !PositionsReadAsNumbers(entry, {0, 1, 3, 4})) return;
    materials.push_back({.materialId = entry.At(0).AsInt32(),
                         .neededPerReel = entry.At(1).AsInt32(),
                         .owned = entry.At(4).AsInt32(),
                         .dropMission = entry.At(3).AsInt32()});
  }
  FactureReelRecord& reel = session.runState.reelData;
  reel.value0 = body.At(0).AsInt32();
  reel.value1 = body.At(1).AsInt32();
  reel.reelMaterials = std::move(materials);
}

void OnItemGetPlayerItem(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !IsListOrAbsent(body.At(0))) return;
  const Json entries = body.At(0);
  std::string names;
  int gained = 0;
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    // Element 2 is the item id, element 3 the pieces gained.
    const Json entry = entries.At(i);
    if (!IsListOrAbsent(entry) || !PositionsReadAsNumbers(entry, {1, 2, 3})) return;
    if (entry.At(1).AsDouble() >= kFirstUnreportedPlace - kTolerance) continue;
    if (entry.At(3).AsDouble() <= kTolerance) continue;
    names += ItemName(entry.At(2).AsInt32()) + ";";
    ++gained;
  }
  if (gained > 0) AppendLog(session, "[背包]获得物品:" + names);
}

void OnItemUpgradeEquip(SessionContext& session, const Json& body) {
  if (!HasStatus(body, 1)) return;
  if (!StatusIs(body.At(0), kSuccess)) {
    AppendLog(session, "[装备]装备升级失败！");
    return;
  }
  // The upgraded item: its id at 0, the two upgrade values at 3 and 4.
  const Json upgraded = body.At(1).At(0);
  if (!IsListOrAbsent(body.At(1)) || !IsListOrAbsent(upgraded) || !PositionsReadAsNumbers(upgraded, {0, 3, 4})) {
    return;
  }
  AppendLog(session, "[装备]装备升级成功！");
  if (upgraded.IsEmpty()) return;
  for (ItemRecord& record : session.equipmentItems) {
    if (ReplyNumberIs(upgraded.At(0), record.playerItemId)) {
      record.upgradeValue1 = upgraded.At(3).AsInt32();
      record.upgradeValue2 = upgraded.At(4).AsInt32();
      return;
    }
  }
}

}  // namespace yz
