// The global records as start-up creates them and as the login empties them.
#include "session/globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/test_state.h"

namespace yz {
namespace {

// Pairs a display name for failure messages with a getter for one list's size. One loop can then
// check lists of different element types.
struct ListSize {
  const char* name;
  std::function<std::size_t(const SessionContext&)> size;
};

// Members 3 to 14 of the session, the lists that the login empties.
const ListSize kSessionLists[] = {
    {"roles", [](const SessionContext& s) { return s.roles.size(); }},
    {"bagItems", [](const SessionContext& s) { return s.bagItems.size(); }},
    {"warehouseItems", [](const SessionContext& s) { return s.warehouseItems.size(); }},
    {"equipmentItems", [](const SessionContext& s) { return s.equipmentItems.size(); }},
    {"researchEntries", [](const SessionContext& s) { return s.researchEntries.size(); }},
    {"arenaOpponents", [](const SessionContext& s) { return s.arenaOpponents.size(); }},
    {"farmlands", [](const SessionContext& s) { return s.farmlands.size(); }},
    {"friends", [](const SessionContext& s) { return s.friends.size(); }},
    {"quests", [](const SessionContext& s) { return s.quests.size(); }},
    {"receivableQuests", [](const SessionContext& s) { return s.receivableQuests.size(); }},
    {"partners", [](const SessionContext& s) { return s.partners.size(); }},
    {"farmRoles", [](const SessionContext& s) { return s.farmRoles.size(); }},
};

// The one-element lists inside runState, which the login leaves alone.
const ListSize kRunStateLists[] = {
    {"sectionMissions", [](const SessionContext& s) { return s.runState.sectionMissions.size(); }},
    {"merchantGoods", [](const SessionContext& s) { return s.runState.merchantGoods.size(); }},
    {"flowerRanking", [](const SessionContext& s) { return s.runState.flowerRanking.size(); }},
    {"tempFates", [](const SessionContext& s) { return s.runState.fateHunt.tempFates.size(); }},
    {"multiplayer teams", [](const SessionContext& s) { return s.runState.multiplayerState.teams.size(); }},
    {"multiplayer dungeons", [](const SessionContext& s) { return s.runState.multiplayerState.dungeons.size(); }},
    {"multiplayer leftLeaders", [](const SessionContext& s) { return s.runState.multiplayerState.leftLeaders.size(); }},
    {"worldBossSchedule", [](const SessionContext& s) { return s.runState.worldBossSchedule.size(); }},
    {"reel entries", [](const SessionContext& s) { return s.runState.reelData.reelMaterials.size(); }},
};

TEST(SessionRecord, BlankSessionHoldsOneZeroedElementPerList) {
  const SessionContext blank;
  // Each list in both tables starts with exactly one element, not zero.
  for (const ListSize& list : kSessionLists) EXPECT_EQ(list.size(blank), 1u) << list.name;
  for (const ListSize& list : kRunStateLists) EXPECT_EQ(list.size(blank), 1u) << list.name;

  // at() is used instead of [] so that an empty list fails the test with an exception instead of
  // reading past the end.
  const ItemRecord& item = blank.bagItems.at(0);
  EXPECT_EQ(item.playerItemId, 0);
  EXPECT_EQ(item.itemId, 0);
  EXPECT_EQ(item.name, "");
  EXPECT_EQ(item.extraValues, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(blank.quests.at(0).killProgress.IsEmpty());
  // Unlike the lists in the tables above, heroMissionList starts empty.
  EXPECT_TRUE(blank.runState.heroMissionList.empty());
  EXPECT_EQ(blank.roles.at(0).roleId, 0);
  EXPECT_EQ(blank.farmlands.at(0).growthSeconds, 0);
  EXPECT_EQ(blank.runState.multiplayerState.leftLeaders.at(0), 0);

  EXPECT_EQ(blank.player.playerId, 0);
  EXPECT_EQ(blank.connection.serverIp, "");
  EXPECT_EQ(blank.connection.connectionState, "");
  EXPECT_EQ(blank.connection.loginParams.playerName, "");
  EXPECT_EQ(blank.connection.replyWait, 0);
  EXPECT_EQ(blank.flags.inTimedEvent, 0);
  // Every slot from 0 to kCountdownSlots - 1 starts at zero.
  for (int slot = 0; slot < kCountdownSlots; ++slot) EXPECT_EQ(blank.countdowns[slot], 0) << slot;
  EXPECT_TRUE(blank.runState.liveFormation.IsEmpty());
}

// Every non-list field below is set to a value a blank record lacks before clearing. That makes it
// visible if clearing touched anything besides the twelve session lists.
TEST(SessionRecord, ClearSessionListsEmptiesExactlyTheFeatureLists) {
  SessionContext session;
  session.connection.serverIp = "10.0.0.1";
  session.player.playerId = 77;
  session.flags.busy = 1;
  session.petState.petLevel = 3;
  session.counters.flowersLeft = 4;
  // -1 cannot come from a blank record, where countdowns are 0, so it survives only if clearing
  // leaves countdowns alone.
  session.countdowns[campWarCooldown] = -1;
  session.settings.reconnectLimit = 9;
  session.runState.lastActionOk = 1;
  // Grows the list from one element to two. A size of 2 afterwards proves that runState lists are
  // not cleared.
  session.runState.sectionMissions.push_back(SectionMissionEntry{12, 1, 2, 3});
  // Gives bagItems a second element, so clearing must remove more than the blank one.
  session.bagItems.push_back(ItemRecord{});

  ClearSessionLists(session);
  for (const ListSize& list : kSessionLists) EXPECT_EQ(list.size(session), 0u) << list.name;

  EXPECT_EQ(session.connection.serverIp, "10.0.0.1");
  EXPECT_EQ(session.player.playerId, 77);
  EXPECT_EQ(session.flags.busy, 1);
  EXPECT_EQ(session.petState.petLevel, 3);
  EXPECT_EQ(session.counters.flowersLeft, 4);
  EXPECT_EQ(session.countdowns[campWarCooldown], -1);
  EXPECT_EQ(session.settings.reconnectLimit, 9);
  EXPECT_EQ(session.runState.lastActionOk, 1);
  EXPECT_EQ(session.runState.sectionMissions.size(), 2u);
  // The other runState lists keep at least the one element they started with.
  for (const ListSize& list : kRunStateLists) EXPECT_GE(list.size(session), 1u) << list.name;

  // Again on empty lists: nothing changes.
  ClearSessionLists(session);
  // Calling it again on lists that are already empty changes nothing and does not fail.
  for (const ListSize& list : kSessionLists) EXPECT_EQ(list.size(session), 0u) << list.name;
  EXPECT_EQ(session.player.playerId, 77);
}

// Each global is set to a non-blank value first, so the checks show that AllocateGlobals resets
// it. The session returns to its one-element-per-list blank state.
TEST(GlobalRecords, AllocateGlobalsStartsBlank) {
  G().userAgent = "left over";
  G().autoPlayRunning = 1;
  G().session.player.playerId = 5;
  G().protocol.protocolVersion = "123";
  AllocateGlobals();
  EXPECT_EQ(G().userAgent, "");
  EXPECT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(G().pageLoginDone, 0);
  EXPECT_EQ(G().session.player.playerId, 0);
  EXPECT_EQ(G().session.bagItems.size(), 1u);
  EXPECT_EQ(G().protocol.protocolVersion, "");
  EXPECT_TRUE(G().protocol.moduleTable.IsEmpty());
  EXPECT_TRUE(G().protocol.moduleIdTable.IsEmpty());
  EXPECT_TRUE(G().protocol.statusCodeTable.IsEmpty());
  for (const Json& table : G().gameDatabase.tables) EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(G().appInfo.latestVersion, "");
}

TEST(GlobalRecords, InstallSessionReplacesWholeAndCountsGenerations) {
  AllocateGlobals();
  G().session.player.playerId = 5;
  // The generation is read after AllocateGlobals, so the test relies only on the step of one, not
  // on a starting value.
  const uint64_t before = G().sessionGeneration;
  SessionContext fresh;
  fresh.connection.serverId = "s1";
  // The whole record is replaced, so the playerId set earlier is gone. The new session's blank
  // lists arrive with it.
  InstallSession(std::move(fresh));
  EXPECT_EQ(G().sessionGeneration, before + 1);
  EXPECT_EQ(G().session.player.playerId, 0);
  EXPECT_EQ(G().session.connection.serverId, "s1");
  EXPECT_EQ(G().session.bagItems.size(), 1u);
}

// A settings line that cannot be read is named once per run, on one log
// line: a "<" in the path (a player's name) would start a second one.
TEST(GlobalRecords, AnUnreadableSettingsLineIsNamedOnceOnOneLogLine) {
  test::TestState state;
  test::TempRunDir dir;
  const std::string path = dir.File("Setting/JB_1_a<b.ini");
  test::WriteFile(path, "[基本设置]\r\n经验=\xFF\r\n");
  IniFile::Load(path);
  // Loading the same file twice must still give only one log line.
  IniFile::Load(path);  // the next login reads the file again
  // The "<" in the file name shows in the log as the full-width "＜". AppendLog splits lines at
  // "<", so a plain one would break this message in two.
  const std::vector<std::string> expected = {"[系统]设置文件" + dir.path() +
                                             "/Setting/JB_1_a＜b.ini第2行不是可读的文字，已跳过，保存时原样保留"};
  EXPECT_EQ(test::LogLineTexts(), expected);
}

}  // namespace
}  // namespace yz
