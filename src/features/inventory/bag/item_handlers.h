#pragma once
// The item module's reply handlers and its one dispatcher. Each handler
// takes the session and the reply's values; a reply shorter than what its
// handler reads, or holding a value of the wrong kind, changes nothing and
// logs nothing.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Mod_Item_Base: hands the reply to the handler of its action; actions
// without a handler are dropped.
void DispatchItemReply(SessionContext& session, const std::string& actionName, const Json& body);

// The three lists.
void OnItemGetPlayerPackItemList(SessionContext& session, const Json& body);
void OnItemGetPlayerWarehouseGrids(SessionContext& session, const Json& body);
void OnItemGetRoleEquipList(SessionContext& session, const Json& body);

// The panel's moves, use and sale.
void OnItemMovePackGridItemToWarehouse(SessionContext& session, const Json& body);
void OnItemMoveWarehouseGridItemToPack(SessionContext& session, const Json& body);
void OnItemPlayerSellItem(SessionContext& session, const Json& body);
void OnItemPlayerUseGridItem(SessionContext& session, const Json& body);

// Replies that come whoever asked for them.
void OnItemClassifyPack(SessionContext& session, const Json& body);
void OnItemGetFactureReelData(SessionContext& session, const Json& body);
void OnItemGetPlayerItem(SessionContext& session, const Json& body);
void OnItemGetPlayerUsedEnhanceItem(SessionContext& session, const Json& body);
void OnItemPlayerGetSuperGift(SessionContext& session, const Json& body);
void OnItemUpgradeEquip(SessionContext& session, const Json& body);

}  // namespace yz
