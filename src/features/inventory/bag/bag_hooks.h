#pragma once
// Where the bag and warehouse model and the panel that shows them meet. The
// panel sets `show` when it is built and the bag module sets `press` at
// start-up, so neither includes the other.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace yz {

enum class ItemStore { Bag, Warehouse };

// One row of a store's list: the grid, the item's name, its type's name and
// the pieces in the grid, as the list shows them.
struct ItemListRow {
  std::string gridId;
  std::string name;
  std::string typeName;
  std::string count;
};

// What the panel shows of one store: its capacity bar and its list, and the
// session generation whose records the list holds.
struct StoreListing {
  int32_t used = 0;
  int32_t total = 0;
  std::vector<ItemListRow> rows;
  uint64_t generation = 0;
};

// A selected list row: its number counted from 0, the text of its grid
// column and the generation of the listing the row came from. A login that
// replaced the session leaves the old player's list on show until its own
// set-up fills the panel again.
struct ListSelection {
  int row = 0;
  std::string gridText;
  uint64_t generation = 0;
};

enum class BagButton { BagRefresh, WarehouseRefresh, MoveToBag, MoveToWarehouse, UseItem, SellItem };

// The panel's state when a button is pressed. promptParent only parents the
// prompts, which all come before any request is sent.
struct PanelSelection {
  std::optional<ListSelection> bag;
  std::optional<ListSelection> warehouse;
  QWidget* promptParent = nullptr;
};

struct BagPanelHooks {
  std::function<void(ItemStore, const StoreListing&)> show;
  std::function<void(BagButton, const PanelSelection&)> press;
};

BagPanelHooks& TheBagPanelHooks();

}  // namespace yz
