// The herb farm: the replies that keep its lists and counts, the role
// choice, and the routine's requests over the farmlands.

#include "features/daily/farm/farm.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/settings_window/editor_requests.h"
#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

// A planting result of sixteen values: status, land, role name, kind.
std::string PlantResult(const std::string& status, int land, const std::string& name, int kind) {
  // Values are counted from zero. The status text goes in raw at index 0, so a test can pass a
  // status from the table or a bare number such as 88. The land id sits at 1, the role name at 4
  // and the herb kind last at 15, with zeros between.
  return "[" + status + "," + std::to_string(land) + ",0,0,\"" + name + "\",0,0,0,0,0,0,0,0,0,0," +
         std::to_string(kind) + "]";
}

// A harvest result of nine values: status, role name, growth time, kind.
std::string HarvestResult(const std::string& status, const std::string& name, int growth, int kind) {
  // The status text goes in raw at index 0, the role name at 1, the growth time at 6 and the kind
  // at 7. The reply names the land's role rather than giving a land id, so the handler finds the
  // land by that name.
  return "[" + status + ",\"" + name + "\",\"\",0,0,0," + std::to_string(growth) + "," + std::to_string(kind) + ",0]";
}

// A farmland entry of thirteen values.
std::string LandEntry(int land, const std::string& name, int growth, int sortKey, int flag = 0) {
  // Index 0 is the land id, 3 the role name, 8 the growth time, 9 the sort key and 12 the flag.
  // The fixed 1, "t", 10 and 2 at indexes 1, 2, 10 and 11 are what the list test reads back as
  // entry1Value, entry2Text, entry10Value and herbKind.
  return "[" + std::to_string(land) + ",1,\"t\",\"" + name + "\",0,0,0,0," + std::to_string(growth) + "," +
         std::to_string(sortKey) + ",10,2," + std::to_string(flag) + "]";
}

// Builds lands as a stored list without a reply, with only id and growth time set and every other
// field at its default. In the routine tests a growth time of 0 marks a land the pass works, and
// any other value, even 1, marks one it passes over.
std::vector<FarmlandRecord> Lands(std::initializer_list<std::pair<int32_t, int32_t>> idAndGrowth) {
  std::vector<FarmlandRecord> lands;
  for (const auto& [id, growth] : idAndGrowth) {
    FarmlandRecord land;
    land.landId = id;
    land.growthSeconds = growth;
    lands.push_back(land);
  }
  return lands;
}

using FarmReplies = ServiceReplyTest;

// The keys 5, 9, 9 and 1 of lands 1 to 4 sort highest first into 2, 3, 1, 4. Lands 2 and 3 tie at
// 9 and stay in their list order.
TEST_F(FarmReplies, TheFarmlandListIsReadAndSortedByItsKeyKeepingTies) {
  OnFarmGetFarmlandinfoList(session,
                            Json::Parse("[[" + LandEntry(1, "甲", 0, 5) + "," + LandEntry(2, "乙", 30, 9, 1) + "," +
                                        LandEntry(3, "丙", 0, 9) + "," + LandEntry(4, "", 7, 1) + "],4]"));
  EXPECT_EQ(Column(session.farmlands, &FarmlandRecord::landId), (std::vector<int32_t>{2, 3, 1, 4}));
  const FarmlandRecord& first = session.farmlands[0];
  // Each field below is read from its fixed index in the thirteen-value entry built by LandEntry;
  // the flag of 1 given to land 2 is what makes entry12IsOne true.
  EXPECT_EQ(first.roleName, "乙");
  EXPECT_EQ(first.entry2Text, "t");
  EXPECT_EQ(first.entry1Value, 1);
  EXPECT_EQ(first.growthSeconds, 30);
  EXPECT_EQ(first.entry10Value, 10);
  EXPECT_EQ(first.herbKind, 2);
  EXPECT_TRUE(first.entry12IsOne);
  EXPECT_FALSE(session.farmlands[1].entry12IsOne);

  // A text where a number belongs drops the reply; an empty list empties.
  OnFarmGetFarmlandinfoList(session, Json::Parse(R"([[[1,1,"t","n",0,0,0,0,"x",1,0,0,0]],1])"));
  // The bad entry rejects the whole reply, so the four earlier lands are kept rather than the list
  // being cleared or half filled.
  EXPECT_EQ(session.farmlands.size(), 4u);
  OnFarmGetFarmlandinfoList(session, Json::Parse("[[]]"));  // too short
  EXPECT_EQ(session.farmlands.size(), 4u);
  OnFarmGetFarmlandinfoList(session, Json::Parse("[[],0]"));
  EXPECT_TRUE(session.farmlands.empty());
}

TEST_F(FarmReplies, RolesCountsAndSeedValuesAreStored) {
  // Roles are kept in reply order; each entry's index 0 is the id, 2 the name, 3 the level and 9
  // the state.
  OnFarmGetPlayerRoleinfoList(session,
                              Json::Parse(R"([[[7,"x","张三",40,0,0,0,0,0,1],[8,"y","李四",55,0,0,0,0,0,0]]])"));
  ASSERT_EQ(session.farmRoles.size(), 2u);
  EXPECT_EQ(session.farmRoles[0].roleId, 7);
  EXPECT_EQ(session.farmRoles[0].name, "张三");
  EXPECT_EQ(session.farmRoles[0].level, 40);
  EXPECT_EQ(session.farmRoles[0].state, 1);
  // An empty role list clears the stored roles instead of being treated as a bad reply.
  OnFarmGetPlayerRoleinfoList(session, Json::Parse("[[]]"));
  EXPECT_TRUE(session.farmRoles.empty());

  OnFarmBuyCoinTreeCountInfo(session, Json::Parse("[5,2,4]"));  // three values: ignored
  EXPECT_EQ(session.counters.dewCount, 0);
  // Index 0 becomes the dew count, and 1 and 2 become the two coin tree values; the fourth value
  // must be present but is not read back here.
  OnFarmBuyCoinTreeCountInfo(session, Json::Parse("[5,2,4,0]"));
  EXPECT_EQ(session.counters.dewCount, 5);
  EXPECT_EQ(session.counters.coinTreeInfo1, 2);
  EXPECT_EQ(session.counters.coinTreeInfo2, 4);
  OnFarmXianlingTreeCountInfo(session, Json::Parse("[3,0]"));
  EXPECT_EQ(session.counters.xianlingCount, 3);

  // The get reply has no status, so its three values become value0 to value2 directly, and nothing
  // is logged for it, as the log check below shows.
  OnFarmGetHerbsSeed(session, Json::Parse("[1,2,3]"));
  // A refresh reply carries a status before the three values. With a failure status the values
  // from the get stay, and only a failure line is logged.
  OnFarmRefreshHerbsSeed(session, Json::Parse("[" + Status("Farm.NO_INGOT") + ",7,8,9]"));
  EXPECT_EQ(session.runState.herbSeed.value1, 2);  // a failed refresh keeps them
  OnFarmRefreshHerbsSeed(session, Json::Parse("[" + Status("Farm.SUCCESS") + ",7,8,9]"));
  EXPECT_EQ(session.runState.herbSeed.value0, 7);
  EXPECT_EQ(session.runState.herbSeed.value1, 8);
  EXPECT_EQ(session.runState.herbSeed.value2, 9);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[药园]树种品质刷新失败！", "[药园]树种品质刷新成功！"}));
}

// On success the dew count is set to the reply's second value (4), not added to, and the buys-left
// count stays at 2, so the reply does not count purchases down. A failure known by name gets its
// own reason, while an unknown status such as 77 is logged as its bare number.
TEST_F(FarmReplies, PurchasesAreLoggedAndOnlySuccessCountsTheDew) {
  session.counters.coinTreeInfo1 = 2;
  OnFarmBuyCoinTreeCount(session, Json::Parse("[" + Status("Farm.SUCCESS") + ",4]"));
  OnFarmBuyCoinTreeCount(session, Json::Parse("[" + Status("Farm.NO_INGOT") + ",9]"));
  OnFarmBuyCoinTreeCount(session, Json::Parse("[77,9]"));
  EXPECT_EQ(session.counters.dewCount, 4);
  EXPECT_EQ(session.counters.coinTreeInfo1, 2);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[药园]购买仙露成功，仙露数:4", "[药园]购买仙露失败，元宝不足",
                                                  "[药园]购买仙露失败77"}));
}

TEST_F(FarmReplies, PlantingsAndHarvestsAreLoggedWithTheirLabels) {
  // Lands 31 and 32 start free and only land 32 is named, so a successful planting on 31 shows up
  // through the name it stores.
  session.farmlands = Lands({{31, 0}, {32, 0}});
  session.farmlands[1].roleName = "王五";
  session.counters.dewCount = 3;
  session.counters.xianlingCount = 2;
  const std::string ok = Status("Farm.SUCCESS");
  // A successful planting stores the reply's role name on the land whose id matches. Land 99 is
  // not in the list, so its planting is only logged.
  OnFarmPlantHerbs(session, Json::Parse(PlantResult(ok, 31, "王五", kExpTreeKind)));
  OnFarmPlantHerbs(session, Json::Parse(PlantResult(ok, 99, "赵六", 9)));
  // With an empty role name the log line leaves out the bracketed name. Kinds are labelled 3 as
  // 仙露树, 6 as 仙令树 and 2 as 经验树; any other kind, such as 9, is shown as 未知 followed by its number.
  OnFarmPlantHerbs(session, Json::Parse(PlantResult(Status("Farm.NO_ENOUGHT_XIANLING_TREE_COUNT"), 32, "", 6)));
  OnFarmPlantHerbs(session, Json::Parse(PlantResult(Status("Farm.NO_ENOUGHT_COIN_TREE_COUNT"), 32, "王五", 3)));
  OnFarmPlantHerbs(session, Json::Parse(PlantResult(Status("Farm.REACH_MAX_LAND_COUNT"), 32, "王五", 2)));
  OnFarmPlantHerbs(session, Json::Parse(PlantResult("88", 32, "王五", 2)));
  // Fifteen values: not a planting result.
  OnFarmPlantHerbs(session, Json::Parse(R"([0,31,0,0,"x",0,0,0,0,0,0,0,0,0,0])"));
  // The fifteen-value reply would have written x on land 31, and it did not; by the end of these
  // plantings both counts read zero.
  EXPECT_EQ(session.farmlands[0].roleName, "王五");
  EXPECT_EQ(session.counters.dewCount, 0);
  EXPECT_EQ(session.counters.xianlingCount, 0);

  session.counters.dewCount = 3;
  session.counters.xianlingCount = 2;
  // An empty name matches neither stored land, so this harvest is only logged.
  OnFarmHarvest(session, Json::Parse(HarvestResult(ok, "", 0, 6)));
  OnFarmHarvest(session, Json::Parse(HarvestResult(ok, "王五", 3600, 2)));  // the first land of that name
  // This coin-shortage harvest writes no log line, as the expected lines show. Across these
  // harvests the dew count drops to zero while the 仙令 count keeps its 2.
  OnFarmHarvest(session, Json::Parse(HarvestResult(Status("Farm.NO_ENOUGHT_COIN_TREE_COUNT"), "王五", 0, 3)));
  OnFarmHarvest(session, Json::Parse(HarvestResult("66", "王五", 0, 3)));
  EXPECT_EQ(session.farmlands[0].growthSeconds, 3600);
  EXPECT_EQ(session.farmlands[0].herbKind, 2);
  EXPECT_EQ(session.farmlands[1].growthSeconds, 0);
  EXPECT_EQ(session.counters.dewCount, 0);
  EXPECT_EQ(session.counters.xianlingCount, 2);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[药园][王五]种植[经验树]成功！",
                            "[药园][赵六]种植[未知9]成功！",
                            "[药园]种植[仙令树]失败，仙令不足",
                            "[药园][王五]种植[仙露树]失败，仙露不足",
                            "[药园][王五]种植[经验树]失败，已到最大土地限制",
                            "[药园][王五]种植[经验树]失败88",
                            "[药园]收割[仙令树]成功！",
                            "[药园][王五]收割[经验树]成功！",
                            "[药园][王五]收割[仙露树]失败66",
                        }));
}

// PickFarmRole sorts the stored roles by level, highest first, before picking. With anyLevel false
// only a level strictly below the player's qualifies: with the player at 60, the roles at 60 and
// 70 are passed over and id 3 at 40 is taken. It returns 0 when no role qualifies.
TEST(FarmRoles, PickFarmRoleTakesTheHighestQualifyingRoleAndSkipsThePlayer) {
  struct Case {
    const char* name;
    std::vector<FarmRoleRecord> roles;
    bool anyLevel;
    int32_t picked;
  } cases[] = {
      {"any level: the highest other role", {{3, "c", 40}, {kPlayerId, "me", 90}, {2, "b", 70}}, true, 2},
      {"below the player: the highest below 60", {{3, "c", 40}, {1, "a", 60}, {2, "b", 70}}, false, 3},
      {"equal levels: the first in list order", {{4, "d", 50}, {5, "e", 50}}, true, 4},
      {"the player's own id is never picked", {{kPlayerId, "me", 10}}, true, 0},
      {"nobody below the player", {{1, "a", 60}, {2, "b", 70}}, false, 0},
      {"no roles", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own session, so the sort done by one pick cannot carry into the next.
    SessionContext session;
    session.player.playerId = kPlayerId;
    session.player.level = 60;
    session.farmRoles = c.roles;
    EXPECT_EQ(PickFarmRole(session, c.anyLevel), c.picked);
    // The list stays sorted, highest first.
    std::vector<int32_t> levels = Column(session.farmRoles, &FarmRoleRecord::level);
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend()));
  }
}

// Ids are given by input place, so the expected order shows stability. Lowest first, the keys 2,
// 1, 2, 1 give 2 and 4 (key 1), then 1 and 3 (key 2), each tie in input order.
TEST(FarmRoles, SortsAreStableBothWays) {
  struct Case {
    bool highestFirst;
    std::vector<int32_t> keys;
    std::vector<int32_t> order;  // ids, numbered by their place in the input
  } cases[] = {
      {true, {5, 9, 9, 1}, {2, 3, 1, 4}},
      {false, {5, 9, 9, 1}, {4, 1, 2, 3}},
      {true, {3, 3, 3}, {1, 2, 3}},
      {false, {2, 1, 2, 1}, {2, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<FarmRoleRecord> roles;
    std::vector<FarmlandRecord> lands;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const int32_t id = static_cast<int32_t>(i) + 1;
      // Role fields go in the order id, name, level, state. The name and state are built from the
      // id, so the loop below can tell whether a record kept its own fields.
      roles.push_back({id, "r" + std::to_string(id), c.keys[i], id * 10});
      FarmlandRecord land;
      land.landId = id;
      land.sortKey = c.keys[i];
      lands.push_back(land);
    }
    SortFarmRoles(roles, c.highestFirst);
    SortFarmlands(lands, c.highestFirst);
    EXPECT_EQ(Column(roles, &FarmRoleRecord::roleId), c.order);
    EXPECT_EQ(Column(lands, &FarmlandRecord::landId), c.order);
    for (const FarmRoleRecord& role : roles) {  // moved whole
      EXPECT_EQ(role.name, "r" + std::to_string(role.roleId));
      EXPECT_EQ(role.state, role.roleId * 10);
    }
  }
}

TEST(FarmRoles, APartnerQualifiesOnlyBelowThePlayersLevel) {
  // The check is strict and uses the first record with the id. Id 1 qualifies at 49 below 50 even
  // though a later record with that id is at 60; id 2 at exactly 50 does not, and the absent id 3
  // gives false.
  SessionContext session;
  session.player.level = 50;
  session.farmRoles = {{1, "a", 49}, {2, "b", 50}, {1, "a2", 60}};
  EXPECT_TRUE(IsFarmRoleBelowPlayer(session, 1));  // the first of that id
  EXPECT_FALSE(IsFarmRoleBelowPlayer(session, 2));
  EXPECT_FALSE(IsFarmRoleBelowPlayer(session, 3));
}

// Each routine test starts from a player at level 60 with the farm on, and scripted replies fix
// every outcome. Every planting succeeds for 乙, and every harvest names none, so no land is
// updated by it. Every seed refresh fails for lack of ingots, and each purchase sets the dew count
// to 1. The count rereads give 0, and the final reloads return land 11 and role 22 at level 51.
class FarmRoutine : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.player.level = 60;
    // The job id 7 is what the 仙令 planting sends in the role place, as in plant_herbs [11,7,6]
    // below.
    session.player.jobId = 7;
    session.settings.autoFarm = true;
    // Among the other roles 21 is the highest at 80 but not below 60, while 22 and 23 tie at 50
    // below it. A level pick for the experience tree therefore yields 22, the first of the tie.
    session.farmRoles = {{21, "甲", 80, 0}, {kPlayerId, "主角", 99, 0}, {22, "乙", 50, 0}, {23, "丙", 50, 0}};
    ok = Status("Farm.SUCCESS");
    server->On("plant_herbs").Reply("Mod_Farm_Base", "plant_herbs", PlantResult(ok, 0, "乙", 2));
    server->On("harvest").Reply("Mod_Farm_Base", "harvest", HarvestResult(ok, "none", 0, 2));
    server->On("get_herbs_seed").Reply("Mod_Farm_Base", "get_herbs_seed", "[1,0,1]");
    server->On("refresh_herbs_seed")
        .Reply("Mod_Farm_Base", "refresh_herbs_seed", "[" + Status("Farm.NO_INGOT") + ",0,0,0]");
    server->On("buy_coin_tree_count").Reply("Mod_Farm_Base", "buy_coin_tree_count", "[" + ok + ",1]");
    server->On("buy_coin_tree_count_info").Reply("Mod_Farm_Base", "buy_coin_tree_count_info", "[0,0,9,0]");
    server->On("xianling_tree_count_info").Reply("Mod_Farm_Base", "xianling_tree_count_info", "[0,0]");
    server->On("get_farmlandinfo_list")
        .Reply("Mod_Farm_Base", "get_farmlandinfo_list", "[[" + LandEntry(11, "乙", 3600, 1) + "],1]");
    server->On("get_player_roleinfo_list")
        .Reply("Mod_Farm_Base", "get_player_roleinfo_list", R"([[[22,"","乙",51,0,0,0,0,0,0]]])");
  }

  // Runs one routine pass on the test's session and returns the requests it sent.
  std::vector<std::string> Run() {
    RunHerbFarm(Session());
    return Sent();
  }

  std::string ok;
};

TEST_F(FarmRoutine, TwoFreeLandsAndOneGrowingAreWorkedInTurn) {
  SessionContext& session = Session();
  // Land 12 is growing, so only 11 and 13 are worked.
  session.farmlands = Lands({{11, 0}, {12, 50000}, {13, 0}});
  // Three purchases allowed: level 4 is within twice 3, two buys are left,
  // and the count alone ends the loop.
  session.counters.coinTreeInfo1 = 2;
  session.counters.coinTreeInfo2 = 4;
  session.settings.dewPurchaseCount = 3;
  session.counters.xianlingCount = 1;
  session.settings.seedRefreshTree = 2;
  session.settings.seedRefreshCount = 2;
  session.settings.expTreePartner1 = 21;  // not below the player: picked by level instead
  // Land 11 is worked three times. The bought dew plants a coin tree (3) for 21, the highest other
  // role; the 仙令 count plants kind 6; then comes the experience tree (2) for 22. Each planting is
  // harvested at once, and its count is reread around the harvest, which the scripted replies drop
  // to 0. The refresh settings give two refreshes even though each fails. Land 13 gets only the
  // experience tree, and the pass ends by reloading both lists.
  EXPECT_EQ(Run(), (std::vector<std::string>{
                       "buy_coin_tree_count []",
                       "buy_coin_tree_count []",
                       "buy_coin_tree_count []",
                       "get_herbs_seed [3]",
                       "plant_herbs [11,21,3]",
                       "buy_coin_tree_count_info []",
                       "harvest [11]",
                       "buy_coin_tree_count_info []",
                       "get_herbs_seed [6]",
                       "plant_herbs [11,7,6]",
                       "xianling_tree_count_info []",
                       "harvest [11]",
                       "xianling_tree_count_info []",
                       "get_herbs_seed [2]",
                       "refresh_herbs_seed [2]",
                       "refresh_herbs_seed [2]",
                       "plant_herbs [11,22,2]",
                       "harvest [11]",
                       "get_herbs_seed [2]",
                       "refresh_herbs_seed [2]",
                       "refresh_herbs_seed [2]",
                       "plant_herbs [13,22,2]",
                       "harvest [13]",
                       "get_farmlandinfo_list []",
                       "get_player_roleinfo_list []",
                   }));
  // The reloads replaced both lists.
  EXPECT_EQ(Column(session.farmlands, &FarmlandRecord::landId), (std::vector<int32_t>{11}));
  // The role reload replaced the list with 22 at its new level of 51.
  EXPECT_EQ(Column(session.farmRoles, &FarmRoleRecord::level), (std::vector<int32_t>{51}));
}

TEST_F(FarmRoutine, SettingsAndCountsDecideWhatIsPlanted) {
  // The purchase setting, the buys left and the buy level.
  const auto dewPurchases = [](int32_t count, int32_t buysLeft, int32_t level) {
    return [=](SessionContext& s) {
      s.settings.dewPurchaseCount = count;
      s.counters.coinTreeInfo1 = buysLeft;
      s.counters.coinTreeInfo2 = level;
    };
  };
  // What a pass sends when neither dew nor 仙令 is held: one experience tree on land 11 for 22, then
  // the reloads.
  const std::vector<std::string> expTreeOnly = {"get_herbs_seed [2]", "plant_herbs [11,22,2]", "harvest [11]",
                                                "get_farmlandinfo_list []", "get_player_roleinfo_list []"};
  struct Case {
    const char* name;
    std::function<void(SessionContext&)> set;
    std::vector<std::string> sent;
  } cases[] = {
      {"the farm off", [](SessionContext& s) { s.settings.autoFarm = false; }, {}},
      {"every land growing",
       [](SessionContext& s) {
         s.farmlands = Lands({{11, 9000}, {12, 1}});
       },
       {}},
      {"held dew without purchases, the seed refreshed before the coin tree, the second partner",
       [](SessionContext& s) {
         // Dew held without buying still plants the coin tree, and with only the player and 22 as
         // roles it goes to 22. The experience tree skips the absent 23 and takes the second
         // partner, 22.
         s.counters.dewCount = 1;
         s.counters.xianlingCount = 5;
         s.farmRoles = {{kPlayerId, "主角", 99, 0}, {22, "乙", 50, 0}};
         s.settings.seedRefreshTree = 1;
         s.settings.seedRefreshCount = 1;
         s.settings.expTreePartner1 = 23;  // not in the list
         s.settings.expTreePartner2 = 22;
       },
       {"get_herbs_seed [3]", "refresh_herbs_seed [3]", "plant_herbs [11,22,3]", "buy_coin_tree_count_info []",
        "harvest [11]", "buy_coin_tree_count_info []", "get_herbs_seed [6]", "plant_herbs [11,7,6]",
        "xianling_tree_count_info []", "harvest [11]", "xianling_tree_count_info []", "get_herbs_seed [2]",
        "plant_herbs [11,22,2]", "harvest [11]", "get_farmlandinfo_list []", "get_player_roleinfo_list []"}},
      {"仙令 waits for a role: the first land's partner opens it on the second",
       [](SessionContext& s) {
         // Land 11 gets only the experience tree, and the 仙令 planting waits for land 12, which
         // then also gets the experience tree.
         s.farmlands = Lands({{11, 0}, {12, 0}});
         s.counters.xianlingCount = 1;
       },
       {"get_herbs_seed [2]", "plant_herbs [11,22,2]", "harvest [11]", "get_herbs_seed [6]", "plant_herbs [12,7,6]",
        "xianling_tree_count_info []", "harvest [12]", "xianling_tree_count_info []", "get_herbs_seed [2]",
        "plant_herbs [12,22,2]", "harvest [12]", "get_farmlandinfo_list []", "get_player_roleinfo_list []"}},
      {"no partner settles: the run stops at the first land",
       [](SessionContext& s) {
         s.farmlands = Lands({{11, 0}, {12, 0}});
         // Both partners are set and neither qualifies: 21 is above the player and the second is
         // the player. The pass sends the seed request and nothing after it, not even the reloads.
         s.settings.expTreePartner1 = 21;
         s.settings.expTreePartner2 = kPlayerId;
       },
       {"get_herbs_seed [2]"}},
      {"an empty role list: no coin trees, and nobody for the experience tree",
       [](SessionContext& s) {
         // With no roles the held dew plants no coin tree, and after the seed request the pass
         // stops, as it does when no partner settles.
         s.farmRoles.clear();
         s.counters.dewCount = 2;
       },
       {"get_herbs_seed [2]"}},
      {"a buy level of exactly twice the purchase count still buys",
       dewPurchases(3, 1, 6),
       {"buy_coin_tree_count []", "buy_coin_tree_count []", "buy_coin_tree_count []", "get_herbs_seed [3]",
        "plant_herbs [11,21,3]", "buy_coin_tree_count_info []", "harvest [11]", "buy_coin_tree_count_info []",
        "get_herbs_seed [2]", "plant_herbs [11,22,2]", "harvest [11]", "get_farmlandinfo_list []",
        "get_player_roleinfo_list []"}},
      {"one level more buys nothing", dewPurchases(3, 1, 7), expTreeOnly},
      // Doubled in 32 bits the count would read 2.
      {"twice the purchase count is taken in 64 bits, so a settings file's extreme count buys nothing",
       dewPurchases(-0x7fffffff, 1, 1), expTreeOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same one free land and three roles, with counts, seed values and
    // settings reset to defaults, so nothing from an earlier case's pass carries over.
    SessionContext& session = Session();
    session.farmlands = Lands({{11, 0}});
    session.farmRoles = {{21, "甲", 80, 0}, {kPlayerId, "主角", 99, 0}, {22, "乙", 50, 0}};
    session.counters = DailyCounters{};
    session.runState.herbSeed = HerbSeedState{};
    session.settings = AutoPlaySettings{};
    session.settings.autoFarm = true;
    c.set(session);
    EXPECT_EQ(Run(), c.sent);
  }
}

TEST_F(FarmRoutine, AListReplyThatShrinksTheFarmlandsEndsTheRun) {
  SessionContext& session = Session();
  session.farmlands = Lands({{11, 0}, {12, 0}, {13, 0}});
  // The harvest's answer comes with a list of one land.
  server->On("harvest")
      .Reply("Mod_Farm_Base", "get_farmlandinfo_list", "[[" + LandEntry(14, "", 0, 1) + "],1]")
      .Reply("Mod_Farm_Base", "harvest", HarvestResult(ok, "none", 0, 2));
  // The harvest on land 11 is answered first by a list of one land, which replaces the three
  // stored lands. After that harvest the pass works no more lands and goes straight to the
  // reloads.
  EXPECT_EQ(Run(), (std::vector<std::string>{"get_herbs_seed [2]", "plant_herbs [11,22,2]", "harvest [11]",
                                             "get_farmlandinfo_list []", "get_player_roleinfo_list []"}));
}

TEST_F(FarmRoutine, ALoginMeanwhileEndsTheRun) {
  Session().farmlands = Lands({{11, 0}, {12, 0}});
  // A new login while the harvest is awaited: same connection and lands,
  // another session record.
  RegisterReplyDispatcher("Mod_Farm_Base", [](SessionContext& session, const std::string& action, const Json&) {
    // The dispatcher sees every Mod_Farm_Base reply; only the harvest reply brings in the new
    // session.
    if (action != "harvest") return;
    SessionContext fresh;
    fresh.connection = session.connection;
    fresh.player = session.player;
    fresh.settings = session.settings;
    fresh.farmlands = session.farmlands;
    fresh.farmRoles = session.farmRoles;
    InstallSession(std::move(fresh));
  });
  // The pass ends right after harvest [11], with no work on land 12 and no reloads. Connection,
  // player, settings and both lists are copied into the new record, so only the swap of the
  // session record itself tells the two apart.
  EXPECT_EQ(Run(), (std::vector<std::string>{"get_herbs_seed [2]", "plant_herbs [11,22,2]", "harvest [11]"}));
}

TEST_F(FarmRoutine, TheLevelLimitReasksTheRolesOnlyUnderItsOwnConstant) {
  SessionContext& session = Session();
  session.farmlands = Lands({{11, 0}});
  const std::string limit = Status("Farm.LEVEL_LIMIT");
  Push("Mod_Farm_Base", "plant_herbs", PlantResult(limit, 11, "乙", 2));
  // The named level-limit status makes the reply handler ask for the roles again, and the one
  // scripted role, 22, replaces the four set up before.
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"get_player_roleinfo_list []"}));
  EXPECT_EQ(Column(session.farmRoles, &FarmRoleRecord::roleId), (std::vector<int32_t>{22}));

  // A description without the constant: the status is just a failure, and a
  // status of 0 is not taken for it.
  Json table = Json::Object();
  // Copies every status but Farm.LEVEL_LIMIT into a new table, which then replaces the protocol's
  // table for the rest of the test.
  G().protocol.statusCodeTable.ForEachMember([&](std::string_view name, const Json& value) {
    if (name != "Farm.LEVEL_LIMIT") table.Set(name, value);
  });
  G().protocol.statusCodeTable = table;
  // The same numeric status now has no name to match, so it is logged as a plain failure with its
  // number and no roles request follows; the success after it logs as before.
  Push("Mod_Farm_Base", "plant_herbs", PlantResult(limit, 11, "乙", 2));
  Push("Mod_Farm_Base", "plant_herbs", PlantResult(ok, 11, "乙", 2));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[药园][乙]种植[经验树]失败，等级限制了", "[药园][乙]种植[经验树]失败" + limit,
                                      "[药园][乙]种植[经验树]成功！"}));
}

TEST_F(FarmRoutine, LoginStepsFillTheListsAndTheSettingsWindowAsksForRoles) {
  SessionContext& session = Session();
  server->On("buy_coin_tree_count_info").Reply("Mod_Farm_Base", "buy_coin_tree_count_info", "[2,3,4,0]");
  server->On("xianling_tree_count_info").Reply("Mod_Farm_Base", "xianling_tree_count_info", "[5,0]");
  // Each login step is run by its name and must report that it ran. The four requests go out in
  // this order, and their scripted replies fill the lands, counts and roles.
  for (const char* step : {"RequestFarmGetFarmlandinfoList", "RequestFarmBuyCoinTreeCountInfo",
                           "RequestFarmXianlingTreeCountInfo", "RequestFarmGetPlayerRoleinfoList"}) {
    EXPECT_TRUE(RunPostLoginRequest(step, session)) << step;
  }
  EXPECT_EQ(Sent(4), (std::vector<std::string>{"get_farmlandinfo_list []", "buy_coin_tree_count_info []",
                                               "xianling_tree_count_info []", "get_player_roleinfo_list []"}));
  EXPECT_EQ(Column(session.farmlands, &FarmlandRecord::landId), (std::vector<int32_t>{11}));
  EXPECT_EQ(session.counters.dewCount, 2);
  EXPECT_EQ(session.counters.coinTreeInfo1, 3);
  EXPECT_EQ(session.counters.coinTreeInfo2, 4);
  EXPECT_EQ(session.counters.xianlingCount, 5);
  EXPECT_EQ(Column(session.farmRoles, &FarmRoleRecord::name), (std::vector<std::string>{"乙"}));

  // With the role list emptied, the settings window's role request sends the role query, returns 1
  // and refills the list from the scripted reply.
  session.farmRoles.clear();
  EXPECT_EQ(TheEditorRequests().farmRoleList(session), 1);
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"get_player_roleinfo_list []"}));
  EXPECT_EQ(session.farmRoles.size(), 1u);
  // Puts the editor requests back afterwards, so what this test set there does not reach other
  // tests.
  ResetEditorRequests();
}

}  // namespace
}  // namespace yz::test
