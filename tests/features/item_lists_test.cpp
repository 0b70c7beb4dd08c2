// The bag, warehouse and equipment lists as their replies make them.

#include "features/inventory/bag/item_lists.h"

#include <gmock/gmock.h>

#include "bag_fixture.h"
#include "features/inventory/bag/item_requests.h"

namespace yz::test {
namespace {

using ::testing::ElementsAre;
using ItemListsTest = BagTest;

// Grids returns the grid ids in list order so that ElementsAre can check the ordering.
std::vector<int32_t> Grids(const std::vector<ItemRecord>& items) {
  std::vector<int32_t> grids;
  for (const ItemRecord& item : items) grids.push_back(item.gridId);
  return grids;
}

// The counts differ from entry to entry, so the order of the counts shows which record moved
// where.
std::vector<int32_t> Counts(const std::vector<ItemRecord>& items) {
  std::vector<int32_t> counts;
  for (const ItemRecord& item : items) counts.push_back(item.count);
  return counts;
}

TEST_F(ItemListsTest, PackReplyArrivesSortedByGridWithEqualGridsInReplyOrder) {
  // Entries: player item, item, grid, two upgrade values, count, two values,
  // value 8, and a byte (element 9).
  Answer("get_player_pack_item_list",
         "[40, 0, [[11,501,3,0,0,5,0,0,0,1], [12,601,1,0,0,1,0,0,0,2], [13,502,2,0,0,7,0,0,0,3],"
         " [14,501,2,0,0,8,0,0,0,4]]]");
  // The request builder returns 1 once the reply has been handled. By then the capacity comes from
  // element 0 and the entries from element 2.
  ASSERT_EQ(RequestItemGetPlayerPackItemList(Session()), 1);

  const SessionContext& session = Session();
  EXPECT_EQ(session.player.bagCapacity, 40);
  // Grids 3, 1, 2, 2 come out as 1, 2, 2, 3. The two grid-2 entries keep their reply order (counts
  // 7 then 8), so the sort is stable.
  EXPECT_THAT(Grids(session.bagItems), ElementsAre(1, 2, 2, 3));
  EXPECT_THAT(Counts(session.bagItems), ElementsAre(1, 7, 8, 5));
  const ItemRecord& sword = session.bagItems[0];
  EXPECT_EQ(sword.playerItemId, 12);
  EXPECT_EQ(sword.name, "铁剑");
  EXPECT_EQ(sword.typeId, 7);
  EXPECT_EQ(sword.column4Value, 0);  // kept for types 1 to 6 only
  EXPECT_EQ(sword.maxStack, 1);
  // extraValues starts from the entry's element 9, which is 2 for player item 12, and is followed
  // by zeros.
  EXPECT_THAT(sword.extraValues, ElementsAre(2, 0, 0, 0));
  // The reply's column for this entry holds 0, so the 41 must come from the item data for 502,
  // along with maxStack 99.
  EXPECT_EQ(session.bagItems[1].column4Value, 41);
  EXPECT_EQ(session.bagItems[1].maxStack, 99);
  // The list shows what a fill shows, not what a reply brings.
  EXPECT_TRUE(shown.empty());
}

TEST_F(ItemListsTest, EachListReadsItsOwnEntries) {
  // One entry with every element set: 0..8, then 9..12.
  const Json entries = Json::Parse("[[21,601,5,31,32,1,61,71,81,91,92,93,94]]");
  struct Case {
    ItemList list;
    int32_t value8, column4Value, maxStack, firstExtra;
  } cases[] = {
      {ItemList::Bag, 81, 0, 1, 91},
      {ItemList::Warehouse, 0, 0, 1, 0},
      {ItemList::Equipment, 81, 42, 0, 91},
  };
  for (const Case& c : cases) {
    // The trace prints the list's enum value so that a failing case can be told apart.
    SCOPED_TRACE(static_cast<int>(c.list));
    const std::optional<std::vector<ItemRecord>> records = MakeItemRecords(entries, c.list);
    ASSERT_TRUE(records && records->size() == 1);
    const ItemRecord& r = records->front();
    EXPECT_EQ(r.playerItemId, 21);
    EXPECT_EQ(r.gridId, 5);
    EXPECT_EQ(r.upgradeValue1, 31);
    EXPECT_EQ(r.upgradeValue2, 32);
    EXPECT_EQ(r.value6, 61);
    EXPECT_EQ(r.value7, 71);
    EXPECT_EQ(r.value8, c.value8);
    EXPECT_EQ(r.column4Value, c.column4Value);
    EXPECT_EQ(r.maxStack, c.maxStack);
    EXPECT_EQ(r.extraValues[0], c.firstExtra);
  }
}

// Item 900 is absent from the item data, so its name is blank and its type and maxStack are 0. Its
// count of 2.9 is truncated to 2.
TEST_F(ItemListsTest, UnknownItemsAndOddValues) {
  const std::optional<std::vector<ItemRecord>> unknown =
      MakeItemRecords(Json::Parse("[[1,900,4,0,0,2.9,0,0,0,0]]"), ItemList::Bag);
  ASSERT_TRUE(unknown && unknown->size() == 1);
  EXPECT_EQ(unknown->front().name, "");
  EXPECT_EQ(unknown->front().typeId, 0);
  EXPECT_EQ(unknown->front().maxStack, 0);
  EXPECT_EQ(unknown->front().count, 2);  // fraction dropped

  // A string or a list in a numeric slot, or an entry that is not an array, makes the whole read
  // return nothing, not a partial list.
  for (const char* mistyped : {R"([[1,"501",4]])", "[[1,501,[4]]]", "[7]", R"(["x"])"}) {
    EXPECT_FALSE(MakeItemRecords(Json::Parse(mistyped), ItemList::Bag)) << mistyped;
  }
  // A top-level value that is not an array is rejected as well.
  EXPECT_FALSE(MakeItemRecords(Json::FromInt(3), ItemList::Bag));
  // A warehouse entry is read up to its element 7 only.
  EXPECT_TRUE(MakeItemRecords(Json::Parse(R"([[1,501,101,0,0,1,0,0,"x"]])"), ItemList::Warehouse));
}

TEST_F(ItemListsTest, ListRepliesReplaceTheirArraysWholeOrNotAtAll) {
  SessionContext& session = Session();
  session.bagItems = {Item(1, 501, 1, 99), Item(2, 502, 1, 99)};
  session.warehouseItems = {Item(101, 501, 1, 99)};
  session.player.warehouseCapacity = 20;
  const std::string item = "[1,501,102,0,0,3,0,0]";

  // A pack reply of one element: the capacity, and no entries.
  DispatchItemReply(session, "get_player_pack_item_list", Json::Parse("[36]"));
  // The reply of one element sets capacity 36 and, with no entries element, empties the bag.
  EXPECT_EQ(session.player.bagCapacity, 36);
  EXPECT_TRUE(session.bagItems.empty());
  // The empty reply and the reply with a string item id are both rejected whole. The capacity
  // stays 36 rather than becoming 50.
  DispatchItemReply(session, "get_player_pack_item_list", Json::Parse("[]"));
  DispatchItemReply(session, "get_player_pack_item_list", Json::Parse(R"([50,0,[[1,"501",1]]])"));
  EXPECT_EQ(session.player.bagCapacity, 36);

  // Warehouse: another status, a short reply or a mistyped entry change
  // nothing.
  const std::string unchanging[] = {"[8,30,0,[" + item + "]]", "[7,30,0]", R"([7,30,0,[[1,501,"102"]]])",
                                    "[\"7\",30,0,[" + item + "]]"};
  // The warehouse reply needs the number 7 first and a valid entries list at element 3. A
  // different status, a three-element reply, a mistyped entry or the string "7" leaves both
  // capacity and items untouched.
  for (const std::string& body : unchanging) {
    DispatchItemReply(session, "get_player_warehouse_grids", Json::Parse(body));
    EXPECT_EQ(session.player.warehouseCapacity, 20) << body;
    EXPECT_THAT(Grids(session.warehouseItems), ElementsAre(101)) << body;
  }
  // 7.00000001 is accepted as status 7. The capacity comes from element 1 and the entries from
  // element 3, and the name is filled from the item data.
  DispatchItemReply(session, "get_player_warehouse_grids", Json::Parse("[7.00000001,30,0,[" + item + "]]"));
  EXPECT_EQ(session.player.warehouseCapacity, 30);
  EXPECT_THAT(Grids(session.warehouseItems), ElementsAre(102));
  EXPECT_EQ(session.warehouseItems[0].name, "回春丹");

  // Equipment keeps the reply's order.
  DispatchItemReply(session, "get_role_equip_list", Json::Parse("[[[1,601,9],[2,601,3],[3,601,6]]]"));
  // The equipment entries come from element 0 and keep the reply's order 9, 3, 6 with no sort.
  EXPECT_THAT(Grids(session.equipmentItems), ElementsAre(9, 3, 6));
  // None of these list replies writes a log line.
  EXPECT_TRUE(Logged().empty());
}

TEST_F(ItemListsTest, SortMovesWholeRecordsBothWays) {
  std::vector<ItemRecord> items = {Item(3, 501, 1, 99), Item(1, 502, 2, 99), Item(3, 601, 3, 1), Item(2, 501, 4, 99)};
  items[0].name = "a";
  items[0].extraValues = {1, 2, 3, 4};
  // With true the sort runs high to low. The two grid-3 records keep their original order (counts
  // 1 then 3), and each moves whole with its name and extra values.
  SortItemsByGrid(items, true);
  EXPECT_THAT(Grids(items), ElementsAre(3, 3, 2, 1));
  EXPECT_THAT(Counts(items), ElementsAre(1, 3, 4, 2));
  EXPECT_EQ(items[0].name, "a");
  EXPECT_THAT(items[0].extraValues, ElementsAre(1, 2, 3, 4));
  SortItemsByGrid(items, false);
  // With false the sort runs low to high, giving counts 2, 4, 1, 3. The grid-3 pair stays in the
  // order the descending pass left it.
  EXPECT_THAT(Counts(items), ElementsAre(2, 4, 1, 3));
}

// Each fill adds one listing to shown: used is the number of records, total is the capacity, and
// every row field is text. An item of unknown type gets an empty type name.
TEST_F(ItemListsTest, FillsShowTheArraysAsTheyStand) {
  SessionContext& session = Session();
  session.bagItems = {Item(1, 501, 5, 99), Item(2, 900, 1, 0)};
  session.bagItems[0].name = "回春丹";
  session.bagItems[0].typeId = 1;
  session.player.bagCapacity = 60;
  FillBagList(session);
  session.warehouseItems.clear();
  session.player.warehouseCapacity = 0;
  FillWarehouseList(session);

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].store, ItemStore::Bag);
  EXPECT_EQ(shown[0].listing.used, 2);
  EXPECT_EQ(shown[0].listing.total, 60);
  ASSERT_EQ(shown[0].listing.rows.size(), 2u);
  const ItemListRow& first = shown[0].listing.rows[0];
  EXPECT_EQ(first.gridId + "|" + first.name + "|" + first.typeName + "|" + first.count, "1|回春丹|药品|5");
  const ItemListRow& unknown = shown[0].listing.rows[1];
  // Item 900 has no name or type, so its row joins to "2|||1".
  EXPECT_EQ(unknown.gridId + "|" + unknown.name + "|" + unknown.typeName + "|" + unknown.count, "2|||1");
  EXPECT_EQ(shown[1].store, ItemStore::Warehouse);
  EXPECT_EQ(shown[1].listing.used, 0);
  EXPECT_EQ(shown[1].listing.total, 0);
  // An empty warehouse with capacity 0 still produces a listing, with 0 of 0 and no rows.
  EXPECT_TRUE(shown[1].listing.rows.empty());
}

TEST_F(ItemListsTest, LoginRunsTheBagSteps) {
  Answer("get_player_pack_item_list", "[30, 0, [[1,501,1,0,0,5,0,0,0,0]]]");
  Answer("get_player_warehouse_grids", "[7, 20, 0, [[2,502,101,0,0,6,0,0]]]");
  for (const char* step :
       {"RequestItemGetPlayerPackItemList", "RequestItemGetPlayerWarehouseGrids", "FillBagList", "FillWarehouseList"}) {
    // RunPostLoginRequest looks up each step by name and returns true once the step has run.
    EXPECT_TRUE(RunPostLoginRequest(step, Session())) << step;
  }
  EXPECT_THAT(Sent(), ElementsAre("get_player_pack_item_list", "get_player_warehouse_grids"));
  // The warehouse request is sent with the single value 0.
  EXPECT_EQ(server->requests()[1].values.ToText(), "[0]");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].listing.rows.at(0).name, "回春丹");
  EXPECT_EQ(shown[1].listing.rows.at(0).name, "小还丹");
}

}  // namespace
}  // namespace yz::test
