// The item module's request builders: what each sends and how long it waits.

#include "features/inventory/bag/item_requests.h"

#include <gmock/gmock.h>

#include <functional>

#include "bag_fixture.h"

namespace yz::test {
namespace {

using ItemRequestsTest = BagTest;

// Each builder sends exactly one request to Mod_Item_Base with its values and returns 1 after
// blocking for between 2 and 3.2 seconds. Only the two moves clear lastActionOk before sending, so
// only a later success reply can raise it again.
TEST_F(ItemRequestsTest, EachBuilderSendsItsGridsAndWaitsThreeSeconds) {
  struct Case {
    std::function<int(SessionContext&)> call;
    const char* action;
    const char* values;
    bool clearsLastActionOk;
  } cases[] = {
      {[](SessionContext& s) { return RequestItemGetPlayerPackItemList(s); }, "get_player_pack_item_list", "[]", false},
      {[](SessionContext& s) { return RequestItemGetPlayerWarehouseGrids(s); }, "get_player_warehouse_grids", "[0]",
       false},
      {[](SessionContext& s) { return RequestItemMovePackGridItemToWarehouse(s, 4, 106); },
       "move_pack_grid_item_to_warehouse", "[4,106]", true},
      {[](SessionContext& s) { return RequestItemMoveWarehouseGridItemToPack(s, 106, 4); },
       "move_warehouse_grid_item_to_pack", "[106,4]", true},
      {[](SessionContext& s) { return RequestItemPlayerUseGridItem(s, 9); }, "player_use_grid_item", "[9]", false},
      {[](SessionContext& s) { return RequestItemPlayerSellItem(s, 10); }, "player_sell_item", "[10]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    server->ClearRequests();
    Session().runState.lastActionOk = 1;
    int result = 0;
    // Timed measures how long the call takes in milliseconds and stores the call's return value in
    // result.
    const int64_t took = Timed([&] { return c.call(Session()); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_GE(took, 2000);
    EXPECT_LT(took, 3200);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].module, "Mod_Item_Base");
    EXPECT_EQ(server->requests()[0].action, c.action);
    EXPECT_EQ(server->requests()[0].values.ToText(), c.values);
    EXPECT_EQ(Session().runState.lastActionOk, c.clearsLastActionOk ? 0 : 1);
  }
}

// With no server address the builders return 0, leave no pending action and send nothing. The move
// builder still clears lastActionOk to 0.
TEST_F(ItemRequestsTest, NothingGoesOutWithoutASession) {
  Session().connection.serverIp.clear();
  Session().runState.lastActionOk = 1;
  EXPECT_EQ(RequestItemMovePackGridItemToWarehouse(Session(), 1, 101), 0);
  EXPECT_EQ(RequestItemPlayerSellItem(Session(), 1), 0);
  EXPECT_EQ(Session().connection.pendingAction, "");
  EXPECT_EQ(Session().runState.lastActionOk, 0);
  // Pumping afterwards shows that nothing was queued to go out later.
  Pump(50);
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace yz::test
