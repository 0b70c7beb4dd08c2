#pragma once
// A logged-in session on the fake game server in virtual time, with the bag
// module registered, a small game database, prompts that answer by script
// and a panel stand-in that records what it is asked to show.

#include <string>
#include <vector>

#include "features/inventory/bag/bag_actions.h"
#include "features/inventory/bag/bag_registration.h"
#include "features/inventory/bag/item_handlers.h"
#include "session/connection_test_fixture.h"

namespace yz::test {

// Items 501 and 502 are potions (type 1, 99 to a grid), 601 a sword (type 7,
// one to a grid); 900 is in no table.
inline constexpr const char* kItemsTable =
    R"({"501":["回春丹",1,0,0,40],"502":["小还丹",1,0,0,41],"601":["铁剑",7,0,0,42]})";
inline constexpr const char* kTypesTable = R"({"1":["药品",99],"7":["武器",1]})";

// Status values unlike the built-in ones, so that a lookup by the wrong name
// or a fixed number shows.
inline constexpr int kItemSuccess = 7;
inline constexpr int kSourceGridEmpty = 9;

inline void SetGameTable(const std::string& name, const std::string& json) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) G().gameDatabase.tables[i] = Json::Parse(json);
  }
}

// An item record as a list reply would have made it.
inline ItemRecord Item(int32_t gridId, int32_t itemId, int32_t count, int32_t maxStack) {
  ItemRecord record;
  record.gridId = gridId;
  record.itemId = itemId;
  record.count = count;
  record.maxStack = maxStack;
  return record;
}

class BagTest : public ConnectionTest {
 protected:
  struct Shown {
    ItemStore store;
    StoreListing listing;
  };

  void SetUp() override {
    ConnectionTest::SetUp();
    G().protocol.statusCodeTable.Set("Item.ACTION_SUCCESS", Json::FromInt(kItemSuccess));
    G().protocol.statusCodeTable.Set("Item.SOURCE_GRID_EMPTY", Json::FromInt(kSourceGridEmpty));
    SetGameTable("Items", kItemsTable);
    SetGameTable("Types", kTypesTable);
    RegisterBag();
    SetDialogs(&dialogs);
    TheBagPanelHooks().show = [this](ItemStore store, const StoreListing& listing) {
      shown.push_back({store, listing});
    };
    Connect();
    StartSecondClock();
  }

  void TearDown() override {
    TheBagPanelHooks() = {};
    SetDialogs(nullptr);
    ConnectionTest::TearDown();
  }

  SessionContext& Session() { return CurrentSession(); }

  // The server's answer to every request of an item action.
  void Answer(const std::string& action, const std::string& values) {
    server->On(action).Reply("Mod_Item_Base", action, values);
  }

  // The actions the server received, in order.
  std::vector<std::string> Sent() const {
    std::vector<std::string> actions;
    for (const FakeGameServer::Request& request : server->requests()) actions.push_back(request.action);
    return actions;
  }

  // The log's entries without their time stamps.
  static std::vector<std::string> Logged() { return LogLineTexts(); }

  std::vector<std::string> Prompts() const {
    std::vector<std::string> texts;
    for (const ScriptedDialogs::Shown& box : dialogs.shown) texts.push_back(box.caption + ":" + box.text);
    return texts;
  }

  ScriptedDialogs dialogs;
  std::vector<Shown> shown;
};

// A selection of the bag list or of the warehouse list, in lists filled for
// the session in place.
inline PanelSelection BagRow(int row, const std::string& grid) {
  return {ListSelection{row, grid, G().sessionGeneration}, {}, nullptr};
}
inline PanelSelection WarehouseRow(int row, const std::string& grid) {
  return {{}, ListSelection{row, grid, G().sessionGeneration}, nullptr};
}

}  // namespace yz::test
