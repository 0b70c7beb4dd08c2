#pragma once
// Requests of the item module. Each sends one request, waits up to its
// budget for the reply while the event loop keeps running, and returns 1
// once the packet went out (also when the wait ran out) and 0 when nothing
// could be sent. Grids are numbered from 1 in the bag and from 101 in the
// warehouse.

#include <cstdint>

namespace yz {

struct SessionContext;

int RequestItemGetPlayerPackItemList(SessionContext& session);
int RequestItemGetPlayerWarehouseGrids(SessionContext& session);
// Both moves clear lastActionOk first; their replies set it on success.
int RequestItemMovePackGridItemToWarehouse(SessionContext& session, int32_t bagGrid, int32_t warehouseGrid);
int RequestItemMoveWarehouseGridItemToPack(SessionContext& session, int32_t warehouseGrid, int32_t bagGrid);
int RequestItemPlayerUseGridItem(SessionContext& session, int32_t bagGrid);
int RequestItemPlayerSellItem(SessionContext& session, int32_t bagGrid);

}  // namespace yz
