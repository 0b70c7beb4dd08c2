// The merchant's two replies: the goods of a town's merchant with the time
// until they change, and the outcome of a purchase.

#include <string>

#include "features/inventory/merchant/merchant.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The list reply must hold at least four values, though only element 0 (the goods) and element 2
// (the countdown) are read.
constexpr std::size_t kListMinValues = 4;
constexpr std::size_t kGoodsElement = 0;
constexpr std::size_t kCountdownElement = 2;
constexpr std::size_t kNameColumn = 0;
constexpr std::size_t kTypeColumn = 1;
constexpr std::size_t kPriceColumn = 25;

// Only each good's id and availability come from the reply; name, type and price are filled
// afterwards from its Items row by FillFromItems.
constexpr NumberColumn<MerchantItem> kGoodNumbers[] = {
    {0, &MerchantItem::itemId},
    {1, &MerchantItem::available},
};

// A purchase status found here logs its own text; any other status logs the generic failure text
// followed by the status number.
constexpr StatusText kPurchaseOutcomes[] = {
    {"Item.ACTION_SUCCESS", "[神秘]购买成功"},
    {"Item.NPC_ITEM_NO_EXIST", "[神秘]购买失败,物品不存在"},
    {"Item.UN_AVALIABLE_GRID", "[神秘]购买失败,背包满了"},
    {"Item.INSUFFICIENT_COIN", "[神秘]购买失败,铜钱不足"},
    {"Item.ITEM_LIST_REFRESHED", "[神秘]购买失败,物品已经重新刷新"},
    {"Item.INSUFFICIENT_INGOT", "[神秘]购买失败,元宝不足"},
    {"Item.ACTION_FAILED", "[神秘]购买失败,vip权限不足"},
};

// Name, type and price of a good come from its Items row.
void FillFromItems(MerchantItem& good) {
  // Items rows are keyed by the item id as text, so a good with id 1234 reads row "1234".
  const Json row = G().gameDatabase.Table("Items").Get(std::to_string(good.itemId));
  good.name = row.At(kNameColumn).AsString();
  good.typeId = row.At(kTypeColumn).AsInt32();
  good.price = row.At(kPriceColumn).AsInt32();
}

}  // namespace

void OnItemLuckyShopItemList(SessionContext& session, const Json& body) {
  // A short reply, or one whose countdown is not a number, is dropped whole, so the stored goods
  // and countdown stay as they were.
  if (body.Size() < kListMinValues || !ReadsAsNumber(body.At(kCountdownElement))) return;
  std::optional<std::vector<MerchantItem>> goods =
      ReadRecords<MerchantItem>(body.At(kGoodsElement), {kGoodNumbers, {}});
  if (!goods) return;
  for (MerchantItem& good : *goods) FillFromItems(good);
  // RunMysteryMerchant skips every pass while this countdown is above 0.
  session.countdowns[merchantCountdown] = body.At(kCountdownElement).AsInt32();
  // Replaces the list that RunMysteryMerchant's buying loop re-reads for each good.
  session.runState.merchantGoods = std::move(*goods);
}

void OnItemBuyLuckyShopItem(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  if (const std::optional<std::string_view> text = TextForStatus(kPurchaseOutcomes, status)) {
    AppendLog(session, *text);
  } else {
    AppendLog(session, "[神秘]购买失败" + StatusNumberText(status));
  }
}

}  // namespace yz
