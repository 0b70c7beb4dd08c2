#pragma once
// The mystery merchant (神秘商人): every auto-play pass goes to the town of
// the player's highest town key, lists that town's merchant goods and buys
// each good on sale that the coins pay for and that the user's groups or
// names ask for.

#include <cstdint>

#include "platform/json.h"

namespace yz {

struct SessionContext;
struct MerchantItem;

// The scheduler's routine.
void RunMysteryMerchant(SessionContext& session);

// The id of the first Towns row (in the game database's order) whose town
// key is key; 0 when there is none.
int32_t FindTownIdByKey(int32_t key);
// The merchant NPC of a town ("ShenMiShangRen" of the row's column 2); 0
// when the town or its merchant is unknown.
int32_t MerchantNpcId(int32_t townId);
// Coins one good costs: goods of type 10003 are priced per minute.
int64_t MerchantCost(const MerchantItem& good);
// Whether a ticked group holds the good's id or one of the user's other
// names is the good's name exactly.
bool IsWantedMerchantItem(const SessionContext& session, const MerchantItem& good);

// The list and purchase requests of a town's merchant; each waits up to 3 s
// for its reply and returns 1 once sent, 0 when nothing went out — also when
// the town has no merchant, since there is no one to ask.
int RequestItemLuckyShopItemList(SessionContext& session, int32_t townId);
int RequestItemBuyLuckyShopItem(SessionContext& session, int32_t townId, int32_t itemId);

// Replies of lucky_shop_item_list and buy_lucky_shop_item; rows of the item
// module's reply table.
void OnItemLuckyShopItemList(SessionContext& session, const Json& body);
void OnItemBuyLuckyShopItem(SessionContext& session, const Json& body);

// Registers the routine.
void RegisterMerchant();

}  // namespace yz
