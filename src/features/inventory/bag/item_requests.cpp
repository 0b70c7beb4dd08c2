// The item module's request builders, from one table. The arguments are grid
// numbers or item ids; the two moves between bag and warehouse clear
// lastActionOk before anything else.

#include "features/inventory/bag/item_requests.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"

namespace yz {
namespace {

// Each enumerator indexes kItemRequests, so the two must stay in the same order.
enum class Item {
  PackItemList,
  WarehouseGrids,
  MovePackToWarehouse,
  MoveWarehouseToPack,
  UseGridItem,
  SellItem,
  FactureReelData,
};

// In the order of Item.
constexpr RequestRow kItemRequests[] = {
    {"Mod_Item_Base", "get_player_pack_item_list", 3},
    {"Mod_Item_Base", "get_player_warehouse_grids", 3},
    {"Mod_Item_Base", "move_pack_grid_item_to_warehouse", 3},
    {"Mod_Item_Base", "move_warehouse_grid_item_to_pack", 3},
    {"Mod_Item_Base", "player_use_grid_item", 3},
    {"Mod_Item_Base", "player_sell_item", 3},
    {"Mod_Item_Base", "get_facture_reel_data", 3},
};

}  // namespace

int RequestItemGetPlayerPackItemList(SessionContext& session) {
  // Sent with no arguments.
  return SendRequestRow(session, kItemRequests, Item::PackItemList);
}

int RequestItemGetPlayerWarehouseGrids(SessionContext& session) {
  // Always asks with 0 as its single argument.
  return SendRequestRow(session, kItemRequests, Item::WarehouseGrids, ArgumentText().Number(0));
}

int RequestItemMovePackGridItemToWarehouse(SessionContext& session, int32_t bagGrid, int32_t warehouseGrid) {
  // Cleared before sending, so lastActionOk reads 1 only after this move's success reply has been
  // handled.
  session.runState.lastActionOk = 0;
  return SendRequestRow(session, kItemRequests, Item::MovePackToWarehouse,
                        ArgumentText().Number(bagGrid).Number(warehouseGrid));
}

int RequestItemMoveWarehouseGridItemToPack(SessionContext& session, int32_t warehouseGrid, int32_t bagGrid) {
  session.runState.lastActionOk = 0;
  // Arguments go warehouse grid first, then bag grid, the reverse of the other move.
  return SendRequestRow(session, kItemRequests, Item::MoveWarehouseToPack,
                        ArgumentText().Number(warehouseGrid).Number(bagGrid));
}

int RequestItemPlayerUseGridItem(SessionContext& session, int32_t bagGrid) {
  return SendRequestRow(session, kItemRequests, Item::UseGridItem, ArgumentText().Number(bagGrid));
}

int RequestItemPlayerSellItem(SessionContext& session, int32_t bagGrid) {
  return SendRequestRow(session, kItemRequests, Item::SellItem, ArgumentText().Number(bagGrid));
}

int RequestItemGetFactureReelData(SessionContext& session, int32_t reelItemId) {
  // The argument is the reel's item id, not a grid.
  return SendRequestRow(session, kItemRequests, Item::FactureReelData, ArgumentText().Number(reelItemId));
}

}  // namespace yz
