// The item replies that report an outcome, carry reel data, name gained
// items or upgrade equipment.

#include <gmock/gmock.h>

#include "bag_fixture.h"

namespace yz::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ItemRepliesTest : public BagTest {
 protected:
  // Reply parses the body and hands it to the item dispatcher under the action name, just as a
  // server reply would arrive.
  void Reply(const std::string& action, const std::string& body) {
    DispatchItemReply(Session(), action, Json::Parse(body));
  }
};

// Status 7 means success for the moves, sell, use, classify, gift and buy. A missing element or a
// string status logs nothing. Sell has its own line for status 9 and appends any other number, and
// use appends the number. Only the two moves raise lastActionOk, and only on success.
// upgrade_equip with 5 logs its failure, while the enhance-item reply and an unknown action log
// nothing.
TEST_F(ItemRepliesTest, OutcomeRepliesLogTheirLine) {
  struct Case {
    const char* action;
    const char* body;
    const char* log;  // "" for none
    int32_t lastActionOk;
  } cases[] = {
      {"move_pack_grid_item_to_warehouse", "[7,0]", "[背包]背包移动到仓库成功", 1},
      {"move_pack_grid_item_to_warehouse", "[0,0]", "[背包]背包移动到仓库失败", 0},
      {"move_pack_grid_item_to_warehouse", "[7]", "", 0},
      {"move_warehouse_grid_item_to_pack", "[7,0]", "[背包]仓库移动到背包成功", 1},
      {"move_warehouse_grid_item_to_pack", "[8,0]", "[背包]仓库移动到背包失败", 0},
      {"move_warehouse_grid_item_to_pack", R"(["7",0])", "", 0},
      {"player_sell_item", "[7,0,0]", "[背包]出售成功", 0},
      {"player_sell_item", "[9,0,0]", "[背包]出售失败,物品格不此物品", 0},
      {"player_sell_item", "[12,0,0]", "[背包]出售失败12", 0},
      {"player_sell_item", "[9,0]", "", 0},
      {"player_use_grid_item", "[7,0]", "[背包]使用成功", 0},
      {"player_use_grid_item", "[4,0]", "[背包]使用失败4", 0},
      {"player_use_grid_item", "[7]", "", 0},
      {"classify_pack", "[7]", "[背包]整理背包成功！", 0},
      {"classify_pack", "[1]", "[背包]整理背包失败！", 0},
      {"classify_pack", "[]", "", 0},
      {"player_get_super_gift", "[7,0]", "[竞技]领取奖励成功", 0},
      {"player_get_super_gift", "[2,0]", "[竞技]领取奖励失败", 0},
      {"player_get_super_gift", "[7]", "", 0},
      {"upgrade_equip", "[5]", "[装备]装备升级失败！", 0},
      {"get_player_used_enhance_item", "[7,0]", "", 0},
      // The merchant's purchase is a row of the same table.
      {"buy_lucky_shop_item", "[7,0]", "[神秘]购买成功", 0},
      {"no_such_action", "[7,0]", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.body);
    // Clearing the log and the flag lets each case be judged on what its own reply did.
    ClearLog();
    Session().runState.lastActionOk = 0;
    Reply(c.action, c.body);
    // An empty log in the table means no line is expected at all.
    EXPECT_EQ(Logged(), *c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
    EXPECT_EQ(Session().runState.lastActionOk, c.lastActionOk);
  }
}

// Entries at place 200 or above are skipped, as are entries with no whole piece; 0.00000001 counts
// as none. Each item that counts adds its name and ";". An item missing from Items adds just ";".
// All of them share one line, and no line is written when none count. One mistyped entry drops the
// whole reply.
TEST_F(ItemRepliesTest, GainedItemsAreNamedInOneLine) {
  struct Case {
    const char* name;
    const char* body;  // entries: ?, place, item id, pieces
    const char* log;   // "" for none
  } cases[] = {
      {"two items", "[[[0,1,501,2],[0,199,502,1]]]", "[背包]获得物品:回春丹;小还丹;"},
      {"an item missing from Items", "[[[0,1,900,1],[0,1,601,1]]]", "[背包]获得物品:;铁剑;"},
      {"place 200 and beyond", "[[[0,200,501,2],[0,250,502,1]]]", ""},
      {"no pieces", "[[[0,1,501,0],[0,1,502,0.00000001]]]", ""},
      {"some of each", "[[[0,200,501,2],[0,3,502,1],[0,3,601,0]]]", "[背包]获得物品:小还丹;"},
      {"no entries", "[[]]", ""},
      {"no elements", "[]", ""},
      {"a mistyped entry", R"([[[0,1,501,2],[0,1,"502",1]]])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    Reply("get_player_item", c.body);
    EXPECT_EQ(Logged(), *c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
  }
}

TEST_F(ItemRepliesTest, ReelDataIsReplacedByEachFullReply) {
  struct Case {
    const char* name;
    const char* body;
    int32_t value0, value1;
    std::vector<std::array<int32_t, 4>> materials;  // id, per reel, owned, mission
  } cases[] = {
      {"two materials",
       R"([3,4,0,0,[[501,2,"a",77,5],[502,6,"b",78,0]],0,0,0,0])",
       3,
       4,
       {{501, 2, 5, 77}, {502, 6, 0, 78}}},
      {"no materials", "[8,9,0,0,[],0,0]", 8, 9, {}},
      {"six elements", "[1,1,0,0,[[1,1,\"x\",1,1]],0]", 8, 9, {}},
      {"a mistyped material", R"([1,1,0,0,[[1,"2","x",1,1]],0,0])", 8, 9, {}},
  };
  // A fresh session starts with a single blank material, which the first full reply replaces.
  ASSERT_EQ(Session().runState.reelData.reelMaterials.size(), 1u);  // a fresh session's blank entry
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seven elements are enough, as the "no materials" case shows, but six are rejected. Element 4
    // holds the materials. Each material gives its id from element 0, neededPerReel from element
    // 1, dropMission from element 3 and owned from element 4. A rejected reply leaves the last
    // data in place, here 8, 9 and no materials.
    Reply("get_facture_reel_data", c.body);
    const FactureReelRecord& reel = Session().runState.reelData;
    EXPECT_EQ(reel.value0, c.value0);
    EXPECT_EQ(reel.value1, c.value1);
    std::vector<std::array<int32_t, 4>> materials;
    for (const ReelMaterialEntry& m : reel.reelMaterials) {
      materials.push_back({m.materialId, m.neededPerReel, m.owned, m.dropMission});
    }
    EXPECT_EQ(materials, c.materials);
  }
  EXPECT_THAT(Logged(), IsEmpty());
}

// The server pushes this reply unasked, and the same handler stores it when the session is pumped.
TEST_F(ItemRepliesTest, ReelDataArrivesOverTheWire) {
  server->Play(server->NewScript().Reply("Mod_Item_Base", "get_facture_reel_data",
                                         R"([1,2,3,4,[[501,2,"回春丹",77,5]],6,7,8,9])"));
  Pump(50);
  ASSERT_EQ(Session().runState.reelData.reelMaterials.size(), 1u);
  EXPECT_EQ(Session().runState.reelData.reelMaterials[0].dropMission, 77);
}

// Player item id 41 is on two records, and only the first takes the new values from elements 3 and
// 4. Id 99 matches no record. Three of the four replies log success. The string "5" leaves record
// 40 at 0.
TEST_F(ItemRepliesTest, UpgradeChangesTheEquipmentRecordItNames) {
  SessionContext& session = Session();
  session.equipmentItems = {Item(1, 601, 1, 0), Item(2, 601, 1, 0), Item(3, 601, 1, 0)};
  session.equipmentItems[0].playerItemId = 40;
  session.equipmentItems[1].playerItemId = 41;
  session.equipmentItems[2].playerItemId = 41;

  Reply("upgrade_equip", "[7,[[41,0,0,5,6]]]");
  Reply("upgrade_equip", "[7,[[99,0,0,8,8]]]");
  Reply("upgrade_equip", "[7]");
  Reply("upgrade_equip", R"([7,[[40,0,0,"5",6]]])");

  EXPECT_EQ(session.equipmentItems[0].upgradeValue1, 0);
  EXPECT_EQ(session.equipmentItems[1].upgradeValue1, 5);
  EXPECT_EQ(session.equipmentItems[1].upgradeValue2, 6);
  EXPECT_EQ(session.equipmentItems[2].upgradeValue1, 0);  // the first match only
  EXPECT_THAT(Logged(), ElementsAre("[装备]装备升级成功！", "[装备]装备升级成功！", "[装备]装备升级成功！"));
}

}  // namespace
}  // namespace yz::test
