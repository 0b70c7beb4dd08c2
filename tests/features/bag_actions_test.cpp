// The panel's six actions against the fake game server: where a move goes,
// what it sends and shows, and when it only asks the user something.

#include <gmock/gmock.h>

#include "bag_fixture.h"

namespace yz::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
// The two move actions by direction: kMoveOut carries a bag grid into the warehouse and kMoveIn a
// warehouse grid into the bag. The tests look up the server's requests by these names.
constexpr const char* kMoveOut = "move_pack_grid_item_to_warehouse";
constexpr const char* kMoveIn = "move_warehouse_grid_item_to_pack";

class BagActionsTest : public BagTest {
 protected:
  // Has the fake server answer every request of both moves with status 7, which the fixture maps
  // to Item.ACTION_SUCCESS, so any move that is sent succeeds.
  void AcceptMoves() {
    Answer(kMoveOut, "[7, 0]");
    Answer(kMoveIn, "[7, 0]");
  }
};

// A move's values are its source grid, then its target grid. With no stack to take the move, the
// target is the lowest free grid of the other store: warehouse grids {101,102,104} at capacity 5
// leave 103, so [3,103] is sent, and bag grids {1,2,4} give [103,3]. A store holding more records
// than its capacity prompts a move error instead of the full-store prompt.
TEST_F(BagActionsTest, AMoveWithoutAStackGoesToTheFirstFreeGrid) {
  struct Case {
    const char* name;
    std::vector<int32_t> targetGrids;  // the other store's records
    int32_t capacity;
    bool toWarehouse;
    std::string sent;    // the move's values; "" for none
    std::string prompt;  // "" for none
  } cases[] = {
      {"gap in the warehouse", {101, 102, 104}, 5, true, "[3,103]", ""},
      {"warehouse filled from the start", {101, 102, 103}, 5, true, "[3,104]", ""},
      {"empty warehouse", {}, 5, true, "[3,101]", ""},
      {"full warehouse", {101, 102, 103, 104, 105}, 5, true, "", "提示:没有仓库多余的空间"},
      {"more records than room", {101, 102, 103}, 2, true, "", "提示:移动异常"},
      {"gap in the bag", {1, 2, 4}, 5, false, "[103,3]", ""},
      {"full bag", {1, 2}, 2, false, "", "提示:没有背包多余的空间"},
  };
  AcceptMoves();
  // All cases share one session. Each case resets the lists and the capacity it needs and clears
  // earlier requests and prompts; the other direction's capacity keeps whatever the previous case
  // left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    server->ClearRequests();
    dialogs.shown.clear();
    // A sword holds one to a grid, so it never stacks.
    std::vector<ItemRecord> others;
    // Every record in the other store is a one-piece sword, so no grid there can stack the moving
    // sword and only a free grid can take it.
    for (const int32_t grid : c.targetGrids) others.push_back(Item(grid, 601, 1, 1));
    if (c.toWarehouse) {
      // BagRow(1, "3") names the second bag record, grid 3, so the selection matches these
      // contents and is not taken for a stale row.
      session.bagItems = {Item(1, 601, 1, 1), Item(3, 601, 1, 1)};
      session.warehouseItems = others;
      session.player.warehouseCapacity = c.capacity;
      OnMoveToWarehouseButtonClicked(session, BagRow(1, "3"));
    } else {
      session.warehouseItems = {Item(103, 601, 1, 1)};
      session.bagItems = others;
      session.player.bagCapacity = c.capacity;
      OnMoveToBagButtonClicked(session, WarehouseRow(0, "103"));
    }
    // Only the first request of the move is compared. An empty expected text means the case must
    // send no move at all.
    const std::vector<FakeGameServer::Request> moves = server->RequestsOf(c.toWarehouse ? kMoveOut : kMoveIn);
    EXPECT_EQ(moves.empty() ? "" : moves[0].values.ToText(), c.sent);
    // Prompts joins caption and text with a colon. A case with a prompt expects exactly that one
    // box; every other case expects none.
    EXPECT_EQ(Prompts(), c.prompt.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.prompt});
  }
}

// A stack takes the move only if it holds the same item with room for all the moving pieces. 89 +
// 10 = 99 fits a stack of 99, but 90 + 10 = 100 does not, so that case falls through to free grid
// 103. A moving record already full, 99 of 99, goes to a free grid even past an empty stack of the
// same item.
TEST_F(BagActionsTest, StacksOnlyOntoTheSameItemWithRoom) {
  struct Case {
    const char* name;
    ItemRecord moving;
    std::vector<ItemRecord> warehouse;
    int32_t capacity;
    std::string sent;
  } cases[] = {
      {"same item with room", Item(2, 501, 10, 99), {Item(101, 502, 1, 99), Item(102, 501, 89, 99)}, 5, "[2,102]"},
      // Another item's stack with room is passed over, and so is a stack of
      // the same item that the pieces would overfill.
      {"past another item's stack",
       Item(2, 501, 10, 99),
       {Item(101, 502, 1, 99), Item(102, 501, 90, 99)},
       5,
       "[2,103]"},
      {"a full stack does not stack", Item(2, 501, 99, 99), {Item(101, 501, 0, 99)}, 5, "[2,102]"},
      // Stacking comes before the test for a full warehouse.
      {"stack in a full warehouse", Item(2, 501, 10, 99), {Item(101, 501, 1, 99), Item(102, 601, 1, 1)}, 2, "[2,101]"},
  };
  // The last case has two records at capacity 2, a full warehouse, yet 1 + 10 fits grid 101's
  // stack, so the move is still sent.
  AcceptMoves();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    server->ClearRequests();
    session.bagItems = {c.moving};
    session.warehouseItems = c.warehouse;
    session.player.warehouseCapacity = c.capacity;
    // BagRow(0, "2") selects the only bag record, grid 2, so every case sends 2 first.
    OnMoveToWarehouseButtonClicked(session, BagRow(0, "2"));
    const std::vector<FakeGameServer::Request> moves = server->RequestsOf(kMoveOut);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].values.ToText(), c.sent);
  }
  // Dialogs are never cleared in this loop, so this one check covers all cases: none may prompt,
  // not even the full warehouse.
  EXPECT_THAT(Prompts(), IsEmpty());
}

// After a successful move the handler asks for the bag list and then the warehouse list. The panel
// hook records each listing in that order.
TEST_F(BagActionsTest, ASuccessfulMoveAsksForAndShowsBothLists) {
  SessionContext& session = Session();
  session.bagItems = {Item(1, 601, 1, 1)};
  session.warehouseItems.clear();
  session.player.warehouseCapacity = 10;
  AcceptMoves();
  Answer("get_player_pack_item_list", "[40, 0, []]");
  // The warehouse reply lists one record with grid 101, which the second listing's first row must
  // show.
  Answer("get_player_warehouse_grids", "[7, 10, 0, [[5,601,101,0,0,1,0,0]]]");

  OnMoveToWarehouseButtonClicked(session, BagRow(0, "1"));

  EXPECT_THAT(Sent(), ElementsAre(kMoveOut, "get_player_pack_item_list", "get_player_warehouse_grids"));
  // The success status of the move sets lastActionOk to 1.
  EXPECT_EQ(session.runState.lastActionOk, 1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].store, ItemStore::Bag);
  EXPECT_TRUE(shown[0].listing.rows.empty());
  EXPECT_EQ(shown[1].store, ItemStore::Warehouse);
  EXPECT_EQ(shown[1].listing.rows.at(0).gridId, "101");
  EXPECT_THAT(Logged(), ElementsAre("[背包]背包移动到仓库成功"));
}

// A login that takes over while the bag list is asked brings another
// player: neither list of theirs is asked or shown for this move.
TEST_F(BagActionsTest, ALoginDuringTheBagListsWaitEndsTheMove) {
  struct Case {
    const char* name;
    bool toWarehouse;
    const char* move;
  } cases[] = {{"to the warehouse", true, kMoveOut}, {"to the bag", false, kMoveIn}};
  AcceptMoves();
  Answer("get_player_pack_item_list", "[40, 0, []]");
  Answer("get_player_warehouse_grids", "[7, 10, 0, []]");
  // The item module's replies are handled as usual. After the bag list's reply only, a copy of the
  // current session is installed as a new session, as a login taking over during that wait would
  // do.
  RegisterReplyDispatcher("Mod_Item_Base", [](SessionContext& s, const std::string& action, const Json& body) {
    DispatchItemReply(s, action, body);
    if (action == "get_player_pack_item_list") InstallSession(SessionContext(CurrentSession()));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    server->ClearRequests();
    shown.clear();
    session.bagItems = {Item(1, 601, 1, 1)};
    session.warehouseItems = {Item(101, 601, 1, 1)};
    session.player.bagCapacity = 10;
    session.player.warehouseCapacity = 10;
    if (c.toWarehouse) {
      OnMoveToWarehouseButtonClicked(session, BagRow(0, "1"));
    } else {
      OnMoveToBagButtonClicked(session, WarehouseRow(0, "101"));
    }
    // Gives any further request of the ended move time to be sent before the checks run.
    Pump(200);
    // The bag list's reply arrived, but the warehouse list is never asked for and neither listing
    // is shown.
    EXPECT_THAT(Sent(), ElementsAre(c.move, "get_player_pack_item_list"));
    EXPECT_TRUE(shown.empty());
  }
}

TEST_F(BagActionsTest, ARefusedOrUnansweredMoveSendsOnlyTheMove) {
  struct Case {
    const char* name;
    const char* reply;  // nullptr: none
    std::vector<std::string> log;
  } cases[] = {
      {"unanswered", nullptr, {}},
      {"refused", "[3, 0]", {"[背包]仓库移动到背包失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    server->ClearRequests();
    ClearLog();
    // Only the refused case registers a reply. The unanswered case runs first, so its kMoveIn has
    // no answer yet.
    if (c.reply) Answer(kMoveIn, c.reply);
    // lastActionOk starts at 1 so the checks show that the failed move sets it to 0.
    session.runState.lastActionOk = 1;
    session.warehouseItems = {Item(101, 601, 1, 1)};
    session.bagItems.clear();
    session.player.bagCapacity = 10;
    const int64_t start = Now();
    OnMoveToBagButtonClicked(session, WarehouseRow(0, "101"));
    EXPECT_THAT(Sent(), ElementsAre(kMoveIn));
    // Source warehouse grid 101 and target bag grid 1, the first free grid of an empty bag.
    EXPECT_EQ(server->requests()[0].values.ToText(), "[101,1]");
    EXPECT_EQ(session.runState.lastActionOk, 0);
    // Answered or not, the move's wait ends within 3200 ms of virtual time.
    EXPECT_LE(Now() - start, 3200);
    // The unanswered move logs nothing. The refused move, status 3, logs its failure.
    EXPECT_EQ(Logged(), c.log);
    EXPECT_TRUE(shown.empty());
  }
}

TEST_F(BagActionsTest, AMoveFromAListThatNoLongerMatchesAsksForARefresh) {
  struct Case {
    const char* name;
    PanelSelection selection;
    bool toWarehouse;
    std::string prompt;
  } cases[] = {
      {"nothing selected in the bag", {}, true, "提示:请选择背包物品"},
      {"nothing selected in the warehouse", {}, false, "提示:请选择仓库物品"},
      {"row past the bag's records", BagRow(2, "3"), true, "提示:请刷新背包"},
      {"bag row shows another grid", BagRow(0, "4"), true, "提示:请刷新背包"},
      {"warehouse row shows another grid", WarehouseRow(0, "102"), false, "提示:请刷新仓库"},
      {"only the other list selected", WarehouseRow(0, "101"), true, "提示:请选择背包物品"},
  };
  // Every case uses the same stores: bag grids 1 and 3 and warehouse grid 101. A row is stale if
  // its index is past the list, like row 2 of two records, or if its grid text differs from the
  // record at that index, like row 0 showing "4" where grid 1 is.
  SessionContext& session = Session();
  session.bagItems = {Item(1, 601, 1, 1), Item(3, 601, 1, 1)};
  session.warehouseItems = {Item(101, 601, 1, 1)};
  session.player.bagCapacity = 10;
  session.player.warehouseCapacity = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.shown.clear();
    if (c.toWarehouse) {
      OnMoveToWarehouseButtonClicked(session, c.selection);
    } else {
      OnMoveToBagButtonClicked(session, c.selection);
    }
    EXPECT_THAT(Prompts(), ElementsAre(c.prompt));
    // Each of these prompts uses the information icon.
    EXPECT_EQ(dialogs.shown.at(0).icon, DialogIcon::Information);
  }
  // No case sends anything to the server.
  EXPECT_THAT(server->requests(), IsEmpty());
}

TEST_F(BagActionsTest, UseAndSellSendTheSelectedGrid) {
  Answer("player_use_grid_item", "[7, 0]");
  Answer("player_sell_item", "[9, 0, 0]");
  SessionContext& session = Session();
  // Neither looks at the records: the grid is the row's own.
  session.bagItems.clear();
  // Use sends the bag row's grid, 12, with the bag list empty. Sell sends grid 5 from row 4, a row
  // no list has.
  OnUseItemButtonClicked(session, BagRow(0, "12"));
  OnSellItemButtonClicked(session, BagRow(4, "5"));
  // A warehouse row for use and an empty selection for sell send nothing and, as checked below,
  // prompt nothing.
  OnUseItemButtonClicked(session, WarehouseRow(0, "101"));
  OnSellItemButtonClicked(session, {});

  ASSERT_THAT(Sent(), ElementsAre("player_use_grid_item", "player_sell_item"));
  EXPECT_EQ(server->requests()[0].values.ToText(), "[12]");
  EXPECT_EQ(server->requests()[1].values.ToText(), "[5]");
  // Sell's reply status 9 is kSourceGridEmpty, and it is logged as a failed sale.
  EXPECT_THAT(Logged(), ElementsAre("[背包]使用成功", "[背包]出售失败,物品格不此物品"));
  EXPECT_THAT(Prompts(), IsEmpty());
  EXPECT_TRUE(shown.empty());
}

// With playerId 0, each of the six buttons is pressed twice, once with both lists selected and
// once with none. No press sends, prompts or shows anything.
TEST_F(BagActionsTest, WithoutAPlayerNoButtonDoesAnything) {
  SessionContext& session = Session();
  session.player.playerId = 0;
  session.bagItems = {Item(1, 601, 1, 1)};
  session.warehouseItems = {Item(101, 601, 1, 1)};
  session.player.bagCapacity = 10;
  session.player.warehouseCapacity = 10;
  const PanelSelection both{ListSelection{0, "1"}, ListSelection{0, "101"}, nullptr};
  for (const BagButton button : {BagButton::BagRefresh, BagButton::WarehouseRefresh, BagButton::MoveToBag,
                                 BagButton::MoveToWarehouse, BagButton::UseItem, BagButton::SellItem}) {
    TheBagPanelHooks().press(button, both);
    TheBagPanelHooks().press(button, {});
  }
  EXPECT_THAT(server->requests(), IsEmpty());
  EXPECT_THAT(Prompts(), IsEmpty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(BagActionsTest, RefreshShowsTheListWhateverBecameOfTheRequest) {
  Answer("get_player_pack_item_list", "[40, 0, [[1,502,2,0,0,3,0,0,0,0]]]");
  TheBagPanelHooks().press(BagButton::BagRefresh, {});
  TheBagPanelHooks().press(BagButton::WarehouseRefresh, {});  // unanswered
  // Each refresh asks once and shows its list either way. The warehouse listing is recorded
  // although no reply came.
  EXPECT_THAT(Sent(), ElementsAre("get_player_pack_item_list", "get_player_warehouse_grids"));
  ASSERT_EQ(shown.size(), 2u);
  // The name comes from the Items table for item 502. The reply's first value, 40, becomes the
  // listing's total.
  EXPECT_EQ(shown[0].listing.rows.at(0).name, "小还丹");
  EXPECT_EQ(shown[0].listing.total, 40);
  EXPECT_EQ(shown[1].store, ItemStore::Warehouse);
}

}  // namespace
}  // namespace yz::test
