#include "features/inventory/merchant/merchant.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/merchant_group_table.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"
#include "session/requests.h"

namespace yz {
namespace {

// Below this key the merchant has not come to the player's towns yet.
constexpr int32_t kLowestMerchantTownKey = 4;
// Goods of this type are priced per minute and cost sixty times their price.
constexpr int32_t kPerMinuteType = 10003;
constexpr int64_t kMinutesBought = 60;
constexpr int32_t kOnSale = 1;
constexpr std::size_t kTownKeyColumn = 3;
constexpr std::size_t kTownNpcColumn = 2;
constexpr const char* kMerchantNpcMember = "ShenMiShangRen";
constexpr double kTolerance = 1e-7;

enum class MerchantRequest { List, Buy };
// In the order of MerchantRequest.
constexpr RequestRow kMerchantRequests[] = {
    {"Mod_Item_Base", "lucky_shop_item_list", 3},
    {"Mod_Item_Base", "buy_lucky_shop_item", 3},
};

bool InGroup(const Json& group, int32_t itemId) {
  for (std::size_t i = 0; i < group.Size(); ++i) {
    if (std::fabs(group.At(i).AsDouble() - itemId) <= kTolerance) return true;
  }
  return false;
}

// Each "|" ends a name; an empty name stands for nothing, so a bar too many
// in the settings never buys the goods whose name is unknown.
bool NamedByUser(std::string_view names, const std::string& name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t bar = names.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? names.size() : bar;
    if (names.substr(start, end - start) == name) return true;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return false;
}

}  // namespace

int32_t FindTownIdByKey(int32_t key) {
  int32_t found = 0;
  G().gameDatabase.Table("Towns").ForEachMember([&](std::string_view id, const Json& row) {
    if (found != 0) return;
    if (std::fabs(row.At(kTownKeyColumn).AsDouble() - key) <= kTolerance) found = Json::FromString(id).AsInt32();
  });
  return found;
}

int32_t MerchantNpcId(int32_t townId) {
  const Json row = G().gameDatabase.Table("Towns").Get(std::to_string(townId));
  return row.At(kTownNpcColumn).Get(kMerchantNpcMember).At(0).AsInt32();
}

int64_t MerchantCost(const MerchantItem& good) {
  return good.typeId == kPerMinuteType ? int64_t{good.price} * kMinutesBought : int64_t{good.price};
}

bool IsWantedMerchantItem(const SessionContext& session, const MerchantItem& good) {
  static const Json groups = Json::Parse(MerchantGroupTable());
  const AutoPlaySettings& settings = session.settings;
  for (std::size_t g = 1; g <= settings.merchantGroups.size(); ++g) {
    if (settings.merchantGroups[g] && InGroup(groups.Get(std::to_string(g)), good.itemId)) return true;
  }
  return NamedByUser(settings.merchantOtherNames, good.name);
}

int RequestItemLuckyShopItemList(SessionContext& session, int32_t townId) {
  const int32_t npc = MerchantNpcId(townId);
  if (npc == 0) return 0;
  return SendRequestRow(session, kMerchantRequests, MerchantRequest::List, ArgumentText().Number(npc));
}

int RequestItemBuyLuckyShopItem(SessionContext& session, int32_t townId, int32_t itemId) {
  const int32_t npc = MerchantNpcId(townId);
  if (npc == 0) return 0;
  return SendRequestRow(session, kMerchantRequests, MerchantRequest::Buy, ArgumentText().Number(npc).Number(itemId));
}

void RunMysteryMerchant(SessionContext& session) {
  if (!session.settings.autoMerchantBuy || session.player.townKey < kLowestMerchantTownKey) return;
  if (session.countdowns[merchantCountdown] > 0) return;
  const int32_t town = FindTownIdByKey(session.player.townKey);
  // Without a town or a merchant there is no one to buy from.
  if (town == 0 || MerchantNpcId(town) == 0) return;
  const SessionWatch watch;
  if (town != session.player.townId) {
    RequestTownEnterTown(session, town);
    if (watch.Ended()) return;
  }
  RequestItemLuckyShopItemList(session, town);
  if (watch.Ended()) return;

  // The goods and the coins are read anew for every good: a purchase's wait
  // lets coin updates and even a new listing arrive.
  const std::size_t listed = session.runState.merchantGoods.size();
  for (std::size_t i = 0; i < listed; ++i) {
    if (i >= session.runState.merchantGoods.size()) return;
    const MerchantItem good = session.runState.merchantGoods[i];
    if (good.available != kOnSale) continue;
    if (session.player.coins < MerchantCost(good)) continue;
    if (!IsWantedMerchantItem(session, good)) continue;
    AppendLog(session, "[神秘]购买神秘:" + good.name);
    RequestItemBuyLuckyShopItem(session, town, good.itemId);
    if (watch.Ended()) return;
  }
}

void RegisterMerchant() { RegisterRoutine("RunMysteryMerchant", RunMysteryMerchant); }

}  // namespace yz
