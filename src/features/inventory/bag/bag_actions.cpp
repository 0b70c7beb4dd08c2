#include "features/inventory/bag/bag_actions.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "features/inventory/bag/item_lists.h"
#include "features/inventory/bag/item_requests.h"
#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {
namespace {

// One direction of a move and how it speaks to the user.
struct MoveRoute {
  std::vector<ItemRecord> SessionContext::*from;
  std::vector<ItemRecord> SessionContext::*to;
  int32_t PlayerRecord::*toCapacity;
  int32_t toGridBase;  // the target store's grids are base + 1, base + 2, …
  std::optional<ListSelection> PanelSelection::*selection;
  const char* noSelectionPrompt;
  const char* staleListPrompt;
  const char* fullPrompt;
  int (*request)(SessionContext&, int32_t fromGrid, int32_t toGrid);
};

constexpr const char* kRefreshBagPrompt = "请刷新背包";

constexpr MoveRoute kToWarehouse{
    .from = &SessionContext::bagItems,
    .to = &SessionContext::warehouseItems,
    .toCapacity = &PlayerRecord::warehouseCapacity,
    .toGridBase = 100,
    .selection = &PanelSelection::bag,
    .noSelectionPrompt = "请选择背包物品",
    .staleListPrompt = kRefreshBagPrompt,
    .fullPrompt = "没有仓库多余的空间",
    .request = RequestItemMovePackGridItemToWarehouse,
};
constexpr MoveRoute kToBag{
    .from = &SessionContext::warehouseItems,
    .to = &SessionContext::bagItems,
    .toCapacity = &PlayerRecord::bagCapacity,
    .toGridBase = 0,
    .selection = &PanelSelection::warehouse,
    .noSelectionPrompt = "请选择仓库物品",
    .staleListPrompt = "请刷新仓库",
    .fullPrompt = "没有背包多余的空间",
    .request = RequestItemMoveWarehouseGridItemToPack,
};

bool LoggedIn(const SessionContext& session) { return session.player.playerId >= 1; }

void Prompt(const PanelSelection& panel, const char* text) {
  CurrentDialogs().Message(panel.promptParent, "提示", text, DialogIcon::Information);
}

// A row of a list that was filled for an earlier session names the grid of
// another player's store.
bool ListedForThisSession(const ListSelection& selected) { return selected.generation == G().sessionGeneration; }

// The grid a list row shows; nothing for a text that is not one.
std::optional<int32_t> GridOfText(const std::string& text) {
  int32_t grid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), grid);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return grid;
}

StoreListing Listing(const std::vector<ItemRecord>& items, int32_t capacity) {
  StoreListing listing{static_cast<int32_t>(items.size()), capacity, {}, G().sessionGeneration};
  listing.rows.reserve(items.size());
  for (const ItemRecord& item : items) {
    listing.rows.push_back(
        {std::to_string(item.gridId), item.name, ItemTypeName(item.typeId), std::to_string(item.count)});
  }
  return listing;
}

void Show(ItemStore store, const StoreListing& listing) {
  if (const auto& show = TheBagPanelHooks().show) show(store, listing);
}

// A stack of the same item in the other store that takes all of the moving
// pieces; the first in array order.
std::optional<int32_t> StackTarget(const ItemRecord& moving, const std::vector<ItemRecord>& others) {
  if (moving.count >= moving.maxStack) return std::nullopt;
  for (const ItemRecord& other : others) {
    const int64_t after = int64_t{other.count} + moving.count;
    if (other.itemId == moving.itemId && after <= other.maxStack) return other.gridId;
  }
  return std::nullopt;
}

// The first gap in the grids base + 1, base + 2, … of a store sorted by grid.
std::optional<int32_t> FreeGrid(const std::vector<ItemRecord>& items, int32_t capacity, int32_t base) {
  for (int32_t i = 1; i <= capacity; ++i) {
    const auto index = static_cast<std::size_t>(i - 1);
    if (index >= items.size() || items[index].gridId != base + i) return base + i;
  }
  return std::nullopt;
}

void Move(SessionContext& session, const PanelSelection& panel, const MoveRoute& route) {
  if (!LoggedIn(session)) return;
  const std::optional<ListSelection>& selected = panel.*route.selection;
  if (!selected) {
    Prompt(panel, route.noSelectionPrompt);
    return;
  }
  // The list is a snapshot: a reply may have replaced the records since, or
  // a login the whole session.
  const std::vector<ItemRecord>& from = session.*route.from;
  const auto row = static_cast<std::size_t>(selected->row);
  if (!ListedForThisSession(*selected) || selected->row < 0 || row >= from.size() ||
      GridOfText(selected->gridText) != from[row].gridId) {
    Prompt(panel, route.staleListPrompt);
    return;
  }
  const ItemRecord moving = from[row];
  const std::vector<ItemRecord>& to = session.*route.to;
  std::optional<int32_t> target = StackTarget(moving, to);
  if (!target) {
    const int32_t capacity = session.player.*route.toCapacity;
    if (static_cast<int64_t>(to.size()) == capacity) {
      Prompt(panel, route.fullPrompt);
      return;
    }
    target = FreeGrid(to, capacity, route.toGridBase);
    if (!target) {
      Prompt(panel, "移动异常");
      return;
    }
  }
  const SessionWatch watch;
  route.request(session, moving.gridId, *target);
  // A login inside a wait brought another player's lists.
  if (watch.Ended() || session.runState.lastActionOk != 1) return;
  OnBagRefreshButtonClicked(session);
  if (watch.Ended()) return;
  OnWarehouseRefreshButtonClicked(session);
}

void ActOnSelectedBagGrid(SessionContext& session, const PanelSelection& panel,
                          int (*request)(SessionContext&, int32_t)) {
  if (!LoggedIn(session) || !panel.bag) return;
  if (!ListedForThisSession(*panel.bag)) {
    Prompt(panel, kRefreshBagPrompt);
    return;
  }
  if (const std::optional<int32_t> grid = GridOfText(panel.bag->gridText)) request(session, *grid);
}

}  // namespace

void FillBagList(const SessionContext& session) {
  Show(ItemStore::Bag, Listing(session.bagItems, session.player.bagCapacity));
}

void FillWarehouseList(const SessionContext& session) {
  Show(ItemStore::Warehouse, Listing(session.warehouseItems, session.player.warehouseCapacity));
}

// The list is filled from what the wait brought, unless a login took the
// session over meanwhile (its own set-up fills the panel) or the user quit.
void OnBagRefreshButtonClicked(SessionContext& session) {
  if (!LoggedIn(session)) return;
  const SessionWatch watch;
  RequestItemGetPlayerPackItemList(session);
  if (watch.Ended()) return;
  FillBagList(session);
}

void OnWarehouseRefreshButtonClicked(SessionContext& session) {
  if (!LoggedIn(session)) return;
  const SessionWatch watch;
  RequestItemGetPlayerWarehouseGrids(session);
  if (watch.Ended()) return;
  FillWarehouseList(session);
}

void OnMoveToWarehouseButtonClicked(SessionContext& session, const PanelSelection& panel) {
  Move(session, panel, kToWarehouse);
}

void OnMoveToBagButtonClicked(SessionContext& session, const PanelSelection& panel) { Move(session, panel, kToBag); }

void OnUseItemButtonClicked(SessionContext& session, const PanelSelection& panel) {
  ActOnSelectedBagGrid(session, panel, RequestItemPlayerUseGridItem);
}

void OnSellItemButtonClicked(SessionContext& session, const PanelSelection& panel) {
  ActOnSelectedBagGrid(session, panel, RequestItemPlayerSellItem);
}

void PressBagButton(SessionContext& session, BagButton button, const PanelSelection& panel) {
  switch (button) {
    case BagButton::BagRefresh:
      return OnBagRefreshButtonClicked(session);
    case BagButton::WarehouseRefresh:
      return OnWarehouseRefreshButtonClicked(session);
    case BagButton::MoveToBag:
      return OnMoveToBagButtonClicked(session, panel);
    case BagButton::MoveToWarehouse:
      return OnMoveToWarehouseButtonClicked(session, panel);
    case BagButton::UseItem:
      return OnUseItemButtonClicked(session, panel);
    case BagButton::SellItem:
      return OnSellItemButtonClicked(session, panel);
  }
}

}  // namespace yz
