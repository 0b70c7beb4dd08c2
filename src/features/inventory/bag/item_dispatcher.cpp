// The item module's one table of actions. Features that handle more of the
// module's replies add their rows here.

#include "features/inventory/bag/item_handlers.h"
#include "features/inventory/merchant/merchant.h"
#include "session/player/reply_reading.h"

namespace yz {
namespace {

constexpr ActionRow kItemActions[] = {
    {"buy_lucky_shop_item", OnItemBuyLuckyShopItem},
    {"classify_pack", OnItemClassifyPack},
    {"get_facture_reel_data", OnItemGetFactureReelData},
    {"get_player_item", OnItemGetPlayerItem},
    {"get_player_pack_item_list", OnItemGetPlayerPackItemList},
    {"get_player_used_enhance_item", OnItemGetPlayerUsedEnhanceItem},
    {"get_player_warehouse_grids", OnItemGetPlayerWarehouseGrids},
    {"get_role_equip_list", OnItemGetRoleEquipList},
    {"lucky_shop_item_list", OnItemLuckyShopItemList},
    {"move_pack_grid_item_to_warehouse", OnItemMovePackGridItemToWarehouse},
    {"move_warehouse_grid_item_to_pack", OnItemMoveWarehouseGridItemToPack},
    {"player_get_super_gift", OnItemPlayerGetSuperGift},
    {"player_sell_item", OnItemPlayerSellItem},
    {"player_use_grid_item", OnItemPlayerUseGridItem},
    {"upgrade_equip", OnItemUpgradeEquip},
};

}  // namespace

void DispatchItemReply(SessionContext& session, const std::string& actionName, const Json& body) {
  // The session and body pass through unchanged; the table alone decides which handler, if any,
  // runs.
  DispatchByAction(kItemActions, session, actionName, body);
}

}  // namespace yz
