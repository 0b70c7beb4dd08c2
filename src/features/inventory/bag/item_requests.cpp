// The item module's request builders, from one table: each row gives the
// action, the wait budget and whether the request clears lastActionOk before
// anything else. The arguments are grid numbers.

#include "features/inventory/bag/item_requests.h"

#include <initializer_list>

#include "session/connection/request_wait.h"
#include "session/globals.h"

namespace yz {
namespace {

struct ItemRequest {
  const char* action;
  int32_t budgetSeconds;
  bool clearsLastActionOk;
};

enum class Item { PackItemList, WarehouseGrids, MovePackToWarehouse, MoveWarehouseToPack, UseGridItem, SellItem };

// In the order of Item.
constexpr ItemRequest kItemRequests[] = {
    {"get_player_pack_item_list", 3, false},
    {"get_player_warehouse_grids", 3, false},
    {"move_pack_grid_item_to_warehouse", 3, true},
    {"move_warehouse_grid_item_to_pack", 3, true},
    {"player_use_grid_item", 3, false},
    {"player_sell_item", 3, false},
};

int SendItemRequest(SessionContext& session, Item which, std::initializer_list<int32_t> arguments) {
  const ItemRequest& row = kItemRequests[static_cast<std::size_t>(which)];
  if (row.clearsLastActionOk) session.runState.lastActionOk = 0;
  ArgumentText text;
  for (const int32_t value : arguments) text.Number(value);
  return RequestAndWait(session, {"Mod_Item_Base", row.action, text.Str(), row.budgetSeconds});
}

}  // namespace

int RequestItemGetPlayerPackItemList(SessionContext& session) {
  return SendItemRequest(session, Item::PackItemList, {});
}

int RequestItemGetPlayerWarehouseGrids(SessionContext& session) {
  return SendItemRequest(session, Item::WarehouseGrids, {0});
}

int RequestItemMovePackGridItemToWarehouse(SessionContext& session, int32_t bagGrid, int32_t warehouseGrid) {
  return SendItemRequest(session, Item::MovePackToWarehouse, {bagGrid, warehouseGrid});
}

int RequestItemMoveWarehouseGridItemToPack(SessionContext& session, int32_t warehouseGrid, int32_t bagGrid) {
  return SendItemRequest(session, Item::MoveWarehouseToPack, {warehouseGrid, bagGrid});
}

int RequestItemPlayerUseGridItem(SessionContext& session, int32_t bagGrid) {
  return SendItemRequest(session, Item::UseGridItem, {bagGrid});
}

int RequestItemPlayerSellItem(SessionContext& session, int32_t bagGrid) {
  return SendItemRequest(session, Item::SellItem, {bagGrid});
}

}  // namespace yz
