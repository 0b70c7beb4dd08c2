// The mystery merchant: what the goods list holds, which goods the user's
// lists want, and what the routine buys from the fake game server.

#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

// Items rows: name, type id, and the price in column 25.
std::string ItemRow(const std::string& name, int type, int price) {
  // Builds an Items row of 26 elements: the name, the type id, zeros for columns 2 to 24, and the
  // price in column 25.
  std::string row = "[\"" + name + "\"," + std::to_string(type);
  for (int column = 2; column < 25; ++column) row += ",0";
  return row + "," + std::to_string(price) + "]";
}

void InstallMerchantTables() {
  // Item 500 has type 10003, which the cost test treats as per-minute. In Towns, element 2 holds
  // the merchant's id list and element 3 holds the town key.
  SetGameTable("Items", "{\"233\":" + ItemRow("回春丹", 1, 1000) + ",\"500\":" + ItemRow("月卡", 10003, 50) +
                            ",\"600\":" + ItemRow("回春丹x5", 1, 10) + "}");
  // Two towns share key 4; town 9 comes first in the file. Town 11 has no
  // merchant.
  SetGameTable("Towns", R"({"9":[0,0,{"ShenMiShangRen":[3009]},4],"3":[0,0,{"ShenMiShangRen":[3001]},4],)"
                        R"("11":[0,0,{},6],"12":[0,0,{"ShenMiShangRen":[3012]},7]})");
}

using MerchantReplies = ServiceReplyTest;

TEST_F(MerchantReplies, TheListNamesItsGoodsFromTheItemsTable) {
  InstallMerchantTables();
  // Element 0 holds the goods as [item id, available] pairs and element 2 holds the countdown.
  // Name, type and price are looked up in Items by item id.
  OnItemLuckyShopItemList(session, Json::Parse("[[[500,1],[999,2]],0,3600,0]"));
  EXPECT_EQ(session.countdowns[merchantCountdown], 3600);
  const std::vector<MerchantItem>& goods = session.runState.merchantGoods;
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(goods[0].itemId, 500);
  EXPECT_EQ(goods[0].name, "月卡");
  EXPECT_EQ(goods[0].available, 1);
  EXPECT_EQ(goods[0].typeId, 10003);
  EXPECT_EQ(goods[0].price, 50);
  // Unknown to the game database: no name, type or price.
  EXPECT_EQ(goods[1].itemId, 999);
  EXPECT_EQ(goods[1].available, 2);
  EXPECT_EQ(goods[1].name, "");
  EXPECT_EQ(goods[1].price, 0);
  EXPECT_TRUE(LogText().empty());
}

TEST_F(MerchantReplies, AShortOrMistypedListChangesNothing) {
  InstallMerchantTables();
  session.countdowns[merchantCountdown] = 5;
  for (const char* body :
       {"[[[500,1]],0,3600]", R"([[[500,"1"]],0,3600,0])", R"([[[500,1]],0,"3600",0])", "[7,0,3600,0]"}) {
    // A three-element reply, a string in the goods or the countdown, or goods that are not a list
    // are each rejected. The countdown stays 5 and the goods keep the single blank entry.
    SCOPED_TRACE(body);
    OnItemLuckyShopItemList(session, Json::Parse(body));
    EXPECT_EQ(session.countdowns[merchantCountdown], 5);
    ASSERT_EQ(session.runState.merchantGoods.size(), 1u);
    EXPECT_EQ(session.runState.merchantGoods[0].itemId, 0);
  }
}

// Each named purchase status has its own line. An unknown number is appended to the failure line,
// and an empty reply logs nothing. None of these replies touches the goods.
TEST_F(MerchantReplies, PurchaseOutcomesAreLogged) {
  for (const char* status : {"Item.ACTION_SUCCESS", "Item.UN_AVALIABLE_GRID", "Item.ACTION_FAILED"}) {
    OnItemBuyLuckyShopItem(session, Json::Parse("[" + Status(status) + "]"));
  }
  OnItemBuyLuckyShopItem(session, Json::Parse("[99]"));
  OnItemBuyLuckyShopItem(session, Json::Parse("[]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[神秘]购买成功", "[神秘]购买失败,背包满了",
                                                  "[神秘]购买失败,vip权限不足", "[神秘]购买失败99"}));
  EXPECT_EQ(session.runState.merchantGoods.size(), 1u);
}

// A good is wanted if its id is in a ticked group, or if its name exactly matches one
// bar-separated name, with letter case counting. Ids 233, 252 and 1797 sit in groups 2, 3 and 30,
// and group 9 holds nothing. The empty piece made by a leading bar or by two bars does not match a
// good with no name.
TEST_F(MerchantReplies, WhichGoodsTheListsWant) {
  struct Case {
    const char* name;
    int tickedGroup;  // 0: none
    const char* otherNames;
    int32_t itemId;
    const char* itemName;
    bool wanted;
  } cases[] = {
      {"id in a ticked group", 2, "", 233, "回春丹", true},
      {"id in a group that is not ticked", 1, "", 233, "回春丹", false},
      {"id in a ticked group, name unknown", 3, "", 252, "", true},
      {"an empty group", 9, "", 233, "回春丹", false},
      {"id in the last group", 30, "", 1797, "", true},
      {"a name followed by a bar", 0, "月卡|回春丹|", 233, "回春丹", true},
      {"names compare exactly", 0, "回春丹", 600, "回春丹x5", false},
      {"a name with its quantity", 0, "回春丹x5", 600, "回春丹x5", true},
      {"letter case counts", 0, "abc", 1, "ABC", false},
      {"a leading bar names nothing", 0, "|月卡", 999, "", false},
      {"two bars name nothing", 0, "月卡||回春丹", 999, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh SessionContext means the only settings in play are the ones the case sets.
    SessionContext s;
    if (c.tickedGroup > 0) s.settings.merchantGroups[static_cast<std::size_t>(c.tickedGroup)] = true;
    s.settings.merchantOtherNames = c.otherNames;
    MerchantItem good;
    good.itemId = c.itemId;
    good.name = c.itemName;
    EXPECT_EQ(IsWantedMerchantItem(s, good), c.wanted);
  }
}

TEST_F(MerchantReplies, TownsAreFoundByKeyInTheDatabasesOrder) {
  InstallMerchantTables();
  // Key 4 belongs to towns 9 and 3, and the first town in the table's order is returned. A key
  // with no town gives 0.
  EXPECT_EQ(FindTownIdByKey(4), 9);
  EXPECT_EQ(FindTownIdByKey(7), 12);
  EXPECT_EQ(FindTownIdByKey(5), 0);
  // The merchant id is the first in the town's list. A town with an empty list, or a town missing
  // from the table, gives 0.
  EXPECT_EQ(MerchantNpcId(3), 3001);
  EXPECT_EQ(MerchantNpcId(11), 0);
  EXPECT_EQ(MerchantNpcId(40), 0);
}

// A type 10003 good costs sixty times its price, worked out in 64 bits so that 2147483647 × 60
// does not wrap. Any other type costs just its price.
TEST_F(MerchantReplies, PerMinuteGoodsCostSixtyTimesTheirPriceWithoutOverflow) {
  MerchantItem good;
  good.typeId = 10003;
  good.price = 50;
  EXPECT_EQ(MerchantCost(good), 3000);
  good.price = 2147483647;
  EXPECT_EQ(MerchantCost(good), int64_t{2147483647} * 60);
  good.typeId = 1;
  EXPECT_EQ(MerchantCost(good), 2147483647);
}

class MerchantRoutine : public ServiceRoutineTest {
 protected:
  // Every test here starts with auto-buy on, the player in town 9 with key 4 (merchant 3009),
  // 100000 coins, and each purchase answered with ACTION_SUCCESS.
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    InstallMerchantTables();
    SessionContext& session = Session();
    session.settings.autoMerchantBuy = true;
    session.player.townKey = 4;
    session.player.townId = 9;
    session.player.coins = 100000;
    server->On("buy_lucky_shop_item")
        .Reply("Mod_Item_Base", "buy_lucky_shop_item", "[" + Status("Item.ACTION_SUCCESS") + "]");
  }

  void Offer(const std::string& goods) {
    // Offer answers the list request with the given goods and a countdown of 1800.
    server->On("lucky_shop_item_list").Reply("Mod_Item_Base", "lucky_shop_item_list", "[" + goods + ",0,1800,0]");
  }
};

// A good is bought only if it is available (1), wanted, and costs no more than the coins held:
// 3000 coins buys the 3000-coin good but 2999 does not. Coins above 32 bits are still compared
// correctly. Each purchase sends merchant 3009 and the item id.
TEST_F(MerchantRoutine, BuysWhatIsOnSaleAffordableAndWanted) {
  struct Case {
    const char* name;
    int64_t coins;
    const char* goods;
    int tickedGroup;
    const char* otherNames;
    std::vector<std::string> bought;
  } cases[] = {
      {"a per-minute good one coin short", 2999, "[[500,1]]", 0, "月卡", {}},
      {"a per-minute good paid exactly", 3000, "[[500,1]]", 0, "月卡", {"buy_lucky_shop_item [3009,500]"}},
      {"coins past 32 bits", (int64_t{1} << 32) + 5, "[[233,1]]", 2, "", {"buy_lucky_shop_item [3009,233]"}},
      {"a good not on sale", 100000, "[[233,2],[233,0]]", 2, "", {}},
      {"a group that is not ticked", 100000, "[[233,1]]", 1, "", {}},
      {"named by the user", 100000, "[[233,1],[600,1]]", 0, "回春丹x5|", {"buy_lucky_shop_item [3009,600]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.player.coins = c.coins;
    // The countdown is reset to 0 so that every case asks for the list again. After the run it
    // holds the list's time.
    session.countdowns[merchantCountdown] = 0;
    session.settings.merchantGroups = {};
    if (c.tickedGroup > 0) session.settings.merchantGroups[static_cast<std::size_t>(c.tickedGroup)] = true;
    session.settings.merchantOtherNames = c.otherNames;
    Offer(c.goods);
    ClearLog();
    RunMysteryMerchant(session);
    std::vector<std::string> expected = {"lucky_shop_item_list [3009]"};
    expected.insert(expected.end(), c.bought.begin(), c.bought.end());
    EXPECT_EQ(Sent(expected.size()), expected);
    EXPECT_GT(session.countdowns[merchantCountdown], 0);  // the list's time, counting down
    if (!c.bought.empty()) {
      EXPECT_EQ(LogLines().back(), "[神秘]购买成功");
    } else {
      EXPECT_TRUE(LogLines().empty());
    }
  }
}

TEST_F(MerchantRoutine, CoinsAreReadAfreshForEveryGood) {
  // Each purchase's coins update leaves too few for the next good.
  const std::string coins = std::to_string(StatusConstant("Player.PLAYER_COINS").value().AsInt64());
  server->On("buy_lucky_shop_item")
      .Reply("Mod_Player_Base", "update_player_data", "[[[" + coins + ",500]]]")
      .Reply("Mod_Item_Base", "buy_lucky_shop_item", "[" + Status("Item.ACTION_SUCCESS") + "]");
  Session().player.coins = 1000;
  Session().settings.merchantOtherNames = "回春丹";
  Offer("[[233,1],[233,1]]");
  RunMysteryMerchant(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"lucky_shop_item_list [3009]", "buy_lucky_shop_item [3009,233]"}));
  EXPECT_EQ(Session().player.coins, 500);
}

TEST_F(MerchantRoutine, ANewLoginOnTheWayToTheMerchantEndsTheRoutine) {
  Offer("[[233,1]]");
  Session().player.townId = 3;
  // The player is in town 3, so the routine first enters town 9. The new login that comes with
  // that reply ends the routine before any list request.
  NewLoginOnReply("Mod_Town_Base", "enter_town");
  std::string entered = "[" + Status("Town.SUCCESS") + ",9,0,0,0,0,0,\"\",0,0";
  for (int i = 0; i < 20; ++i) entered += ",0";
  server->On("enter_town").Reply("Mod_Town_Base", "enter_town", entered + "]");
  RunMysteryMerchant(Session());
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"enter_town [9]"}));
}

TEST_F(MerchantRoutine, TheBuyingIsLoggedByName) {
  Offer("[[500,1]]");
  Session().settings.merchantOtherNames = "月卡";
  RunMysteryMerchant(Session());
  // Before buying, the routine logs the good's name, and then the purchase outcome follows.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[神秘]购买神秘:月卡", "[神秘]购买成功"}));
}

// Town 3 shares key 4 but has merchant 3001. The routine still enters town 9, the first town found
// for the key, and takes the new town id from the enter reply.
TEST_F(MerchantRoutine, GoesToTheMerchantsTownFirst) {
  Offer("[]");
  Session().player.townId = 3;
  RunMysteryMerchant(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"enter_town [9]", "lucky_shop_item_list [3009]"}));
  EXPECT_EQ(Session().player.townId, 9);
}

// The routine asks only when its town key leads to a town with a merchant and the countdown is at
// or below zero. Keys 3 and 5 have no town, and key 6's town has no merchant. Turning the setting
// off stops it entirely.
TEST_F(MerchantRoutine, WaitsForItsTownKeyItsCountdownAndAMerchant) {
  Offer("[[233,1]]");
  struct Case {
    const char* name;
    int32_t townKey;
    int32_t countdown;
    bool asks;
  } cases[] = {
      {"town key 3", 3, 0, false},
      {"countdown still running", 4, 1, false},
      {"countdown below zero", 4, -1, true},
      {"no town with the key", 5, 0, false},
      {"a town without a merchant", 6, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.player.townKey = c.townKey;
    session.player.townId = 9;
    session.countdowns[merchantCountdown] = c.countdown;
    RunMysteryMerchant(session);
    const std::vector<std::string> sent = Sent(c.asks ? 1 : 0);
    EXPECT_EQ(!sent.empty(), c.asks);
    if (c.asks) {
      EXPECT_EQ(sent.front(), "lucky_shop_item_list [3009]");
    }
  }
  Session().settings.autoMerchantBuy = false;
  Session().player.townKey = 4;
  Session().countdowns[merchantCountdown] = 0;
  RunMysteryMerchant(Session());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace yz::test
