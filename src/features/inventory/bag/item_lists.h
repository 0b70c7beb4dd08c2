#pragma once
// The records of the item module's three list replies: the bag, the
// warehouse and the roles' equipment.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "session/records/feature_records.h"

namespace yz {

// Which list a reply fills; each reads its entries a little differently.
enum class ItemList { Bag, Warehouse, Equipment };

// One record per entry of a list reply, in reply order, named and typed from
// the game database. An absent list gives no records; nullopt when the list
// or one of its entries holds a value of the wrong kind.
std::optional<std::vector<ItemRecord>> MakeItemRecords(const Json& entries, ItemList list);

// Whether a reply value can hold entries: a list, or nothing at all (which
// holds none).
bool IsListOrAbsent(const Json& value);

// Stable: records with equal grids keep their order.
void SortItemsByGrid(std::vector<ItemRecord>& items, bool descending);

// Column 0 of the Types row of a type id; "" when there is none.
std::string ItemTypeName(int32_t typeId);

}  // namespace yz
