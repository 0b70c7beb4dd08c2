/*
 * Fills the settings window's town, partner, formation-role and mission boxes from the game
 * database and the session, and each item carries an id as its value. FillMissionTownBoxes must
 * run before LoadMissionBoxes, because that call picks a town in the filled box and then refills
 * its missions. Fillers that send a request check ended straight after it and return false before
 * adding any item.
 */
#include "engine/settings_window/lists_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <string>
#include <vector>

#include "engine/formation.h"
#include "engine/settings_window/editor_requests.h"
#include "engine/settings_window/form_view.h"
#include "engine/settings_window/game_tables.h"
#include "engine/settings_window/settings_window.h"
#include "session/globals.h"

namespace yz {
namespace {

// Towns outside levels 1..20 go into neither box, so a row of level 0 or 25 never shows.
constexpr int kMinTownLevel = 1;
constexpr int kMaxTownLevel = 20;
// The hero start box lists only towns of level 4 and up, so a level 3 town appears in the main box
// alone.
constexpr int kMinHeroTownLevel = 4;
constexpr int kFallbackTownPosition = 3;

std::string RoleText(const std::string& name, int32_t level) { return name + "-Lv." + std::to_string(level); }

}  // namespace

void FillMissionTownBoxes(const SettingsWindowControls& controls) {
  QComboBox* mainTowns = controls.mainTownBox;
  QComboBox* heroTowns = controls.heroStartTownBox;
  const int32_t townKey = G().session.player.townKey;
  G().gameDatabase.Table("Towns").ForEachMember([&](std::string_view key, const Json& row) {
    const Json name = row.At(1);
    const Json levelCell = row.At(3);
    if (!name.IsString() || !levelCell.IsNumber()) return;
    const double level = levelCell.AsDouble();
    if (level < kMinTownLevel || level > kMaxTownLevel) return;
    // √ when the player's townKey is at least the town's level, × otherwise: townKey 5 with level
    // 7 gives "-×".
    const std::string text = name.AsString() + (townKey >= level ? "-√" : "-×");
    const int32_t townId = TableKeyNumber(key);
    AddComboItem(mainTowns, text, townId);
    if (level >= kMinHeroTownLevel) AddComboItem(heroTowns, text, townId);
  });
  // These boxes have no fixed first item: nothing is chosen until the
  // settings choose a town.
  mainTowns->setCurrentIndex(-1);
  heroTowns->setCurrentIndex(-1);
}

bool FillExpTreePartnerBoxes(const SettingsWindowControls& controls, const StepEnded& ended) {
  // The request is sent only when the session has no farm roles yet.
  if (G().session.farmRoles.empty()) {
    TheEditorRequests().farmRoleList(G().session);
    if (ended()) return false;
  }
  QComboBox* first = controls.expTreePartner1Box;
  QComboBox* second = controls.expTreePartner2Box;
  const SessionContext& session = G().session;
  for (const FarmRoleRecord& role : session.farmRoles) {
    // The main role is left out, and both boxes get the same items in the same order.
    if (role.roleId == session.player.mainRoleId) continue;
    AddComboItem(first, RoleText(role.name, role.level), role.roleId);
    AddComboItem(second, RoleText(role.name, role.level), role.roleId);
  }
  return true;
}

void FillFormationRoleBoxes(const SettingsWindowControls& controls) {
  for (const RoleRecord& role : G().session.roles) {
    // Roles are the outer loop, so all nine boxes list them in one order.
    // ClearDuplicateFormationRole finds duplicates by comparing indexes, so it relies on this.
    for (int box = 1; box <= kFormationPositions; ++box) {
      AddComboItem(controls.formationRoleBoxes[box - 1], RoleText(role.roleName, role.level), role.roleId);
    }
  }
}

bool OnMainTownBoxItemSelected(const SettingsWindowControls& controls, const StepEnded& ended) {
  const int32_t town = SelectedComboValue(controls.mainTownBox);
  // Cleared first, so a false return leaves the box empty rather than showing the previous town's
  // missions.
  controls.mainMissionBox->clear();

  std::vector<std::pair<std::string, int32_t>> missions;
  if (controls.passedOnlyCheck->isChecked()) {
    TheEditorRequests().missionSections(G().session, town);
    // Before anything is filled: after a new login the list is the other
    // account's.
    if (ended()) return false;
    // Whatever the list holds now: this town's reply, or an earlier one when
    // the server did not answer in time.
    for (const SectionMissionEntry& entry : G().session.runState.sectionMissions) {
      missions.emplace_back(MissionName(entry.missionId), entry.missionId);
    }
  } else {
    const GameDatabaseRecord& db = G().gameDatabase;
    std::vector<int32_t> sections;
    db.Table("Sections").ForEachMember([&](std::string_view key, const Json& row) {
      // The town id is compared as a double within the tolerance, and the keys of the rows that
      // match are the town's sections.
      if (CellEquals(row.At(2), town)) sections.push_back(TableKeyNumber(key));
    });
    const Json missionTable = db.Table("Missions");
    for (const int32_t section : sections) {
      missionTable.ForEachMember([&](std::string_view key, const Json& row) {
        // The whole Missions table is scanned once per section, so missions come out grouped by
        // section.
        if (CellEquals(row.At(8), 0) && CellEquals(row.At(0), section)) {
          missions.emplace_back(row.At(7).AsString(), TableKeyNumber(key));
        }
      });
    }
  }
  QComboBox* missionBox = controls.mainMissionBox;
  for (const auto& [name, id] : missions) AddComboItem(missionBox, name, id);
  missionBox->setCurrentIndex(missionBox->count() > 0 ? 0 : -1);
  return true;
}

bool LoadMissionBoxes(const SettingsWindowControls& controls, const StepEnded& ended) {
  QComboBox* towns = controls.mainTownBox;
  SelectComboItemByValue(GetMissionTown(G().session.settings.mainMissionId), towns);
  if (towns->currentIndex() < 0)
    towns->setCurrentIndex(kFallbackTownPosition < towns->count() ? kFallbackTownPosition : -1);
  if (!OnMainTownBoxItemSelected(controls, ended)) return false;
  // No mission chosen yet (a new account has 0): the town's first mission
  // stays selected, and 确定 stores it.
  const int32_t missionId = G().session.settings.mainMissionId;
  // Runs after the refill, so the stored id is looked for among this town's missions.
  if (missionId > 0) ShowStoredComboValue(missionId, controls.mainMissionBox);
  return true;
}

}  // namespace yz
