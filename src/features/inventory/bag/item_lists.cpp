/*
 * Turns the item module's bag, warehouse and equipment list replies into ItemRecord vectors stored
 * on the session. Each handler checks the reply's leading values, then ReplaceItems builds the
 * records through MakeItemRecords, which rejects the whole list if any entry lacks a number where
 * one is read. Only after that is the store replaced and the capacity written, so a rejected reply
 * leaves both as they were. Names, types and stack sizes come from the game database's Items and
 * Types tables; bag and warehouse records are sorted by grid, while equipment keeps reply order.
 */
#include "features/inventory/bag/item_lists.h"

#include <algorithm>
#include <array>
#include <string>

#include "features/inventory/bag/item_handlers.h"
#include "session/globals.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Entry elements 0 to 8 in order; the warehouse's entries end after 7.
constexpr std::array kEntryFields = {
    &ItemRecord::playerItemId,  &ItemRecord::itemId,        &ItemRecord::gridId,
    &ItemRecord::upgradeValue1, &ItemRecord::upgradeValue2, &ItemRecord::count,
    &ItemRecord::value6,        &ItemRecord::value7,        &ItemRecord::value8,
};
// Elements 0 to 7 only, so value8 and the extra values keep their defaults in warehouse records.
constexpr std::size_t kWarehouseEntryValues = 8;
constexpr std::size_t kFirstExtraValue = 9;
// Bag and equipment entries are read up to their last extra value: 9 plus the size of extraValues.
constexpr std::size_t kEntryValues = kFirstExtraValue + std::tuple_size_v<decltype(ItemRecord::extraValues)>;
// Item types whose fourth Items column the bag and the warehouse keep.
constexpr int32_t kFirstKeptType = 1;
constexpr int32_t kLastKeptType = 6;

// Looks up the row whose key is the id as text in the named table.
Json GameRow(const char* table, int32_t id) { return G().gameDatabase.Table(table).Get(std::to_string(id)); }

std::size_t ValuesRead(ItemList list) { return list == ItemList::Warehouse ? kWarehouseEntryValues : kEntryValues; }

// An entry must be a list, or absent, whose first ValuesRead values all read as numbers; one
// failing entry rejects the whole list.
bool EntryFits(const Json& entry, ItemList list) {
  if (!IsListOrAbsent(entry)) return false;
  for (std::size_t i = 0; i < ValuesRead(list); ++i) {
    if (!ReadsAsNumber(entry.At(i))) return false;
  }
  return true;
}

ItemRecord MakeRecord(const Json& entry, ItemList list) {
  ItemRecord record;
  const std::size_t fields = std::min(ValuesRead(list), kEntryFields.size());
  for (std::size_t i = 0; i < fields; ++i) record.*kEntryFields[i] = entry.At(i).AsInt32();
  if (list != ItemList::Warehouse) {
    for (std::size_t k = 0; k < record.extraValues.size(); ++k) {
      record.extraValues[k] = entry.At(kFirstExtraValue + k).AsInt32();
    }
  }
  const Json item = GameRow("Items", record.itemId);
  record.name = item.At(0).AsString();
  record.typeId = item.At(1).AsInt32();
  const bool keptType = record.typeId >= kFirstKeptType && record.typeId <= kLastKeptType;
  // Equipment always keeps column 4; bag and warehouse records keep it only for types 1 to 6.
  if (list == ItemList::Equipment || keptType) record.column4Value = item.At(4).AsInt32();
  // Equipment records get no maxStack.
  if (list != ItemList::Equipment) record.maxStack = GameRow("Types", record.typeId).At(1).AsInt32();
  return record;
}

// Replaces store by the records of entries; false, store untouched, when the
// entries are of the wrong kind.
bool ReplaceItems(std::vector<ItemRecord>& store, const Json& entries, ItemList list) {
  std::optional<std::vector<ItemRecord>> records = MakeItemRecords(entries, list);
  if (!records) return false;
  // Ascending and stable, so records sharing a grid keep their reply order.
  if (list != ItemList::Equipment) SortItemsByGrid(*records, false);
  // Moved in only once every entry has been read.
  store = std::move(*records);
  return true;
}

}  // namespace

std::optional<std::vector<ItemRecord>> MakeItemRecords(const Json& entries, ItemList list) {
  if (!IsListOrAbsent(entries)) return std::nullopt;
  std::vector<ItemRecord> records;
  records.reserve(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    if (!EntryFits(entries.At(i), list)) return std::nullopt;
    records.push_back(MakeRecord(entries.At(i), list));
  }
  return records;
}

bool IsListOrAbsent(const Json& value) { return value.IsEmpty() || value.IsArray(); }

void SortItemsByGrid(std::vector<ItemRecord>& items, bool descending) {
  std::stable_sort(items.begin(), items.end(), [descending](const ItemRecord& a, const ItemRecord& b) {
    return descending ? a.gridId > b.gridId : a.gridId < b.gridId;
  });
}

std::string ItemTypeName(int32_t typeId) { return GameRow("Types", typeId).At(0).AsString(); }

void OnItemGetPlayerPackItemList(SessionContext& session, const Json& body) {
  // Capacity, a value nobody reads, the entries.
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  if (!ReplaceItems(session.bagItems, body.At(2), ItemList::Bag)) return;
  // Capacity is written only if the entries were accepted.
  session.player.bagCapacity = body.At(0).AsInt32();
}

void OnItemGetPlayerWarehouseGrids(SessionContext& session, const Json& body) {
  // Status, capacity, a value nobody reads, the entries.
  if (body.Size() < 4 || !StatusIs(body.At(0), "Item.ACTION_SUCCESS") || !ReadsAsNumber(body.At(1))) return;
  if (!ReplaceItems(session.warehouseItems, body.At(3), ItemList::Warehouse)) return;
  session.player.warehouseCapacity = body.At(1).AsInt32();
}

void OnItemGetRoleEquipList(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  // Equipment has no capacity to update, and a rejected list is ignored.
  ReplaceItems(session.equipmentItems, body.At(0), ItemList::Equipment);
}

}  // namespace yz
