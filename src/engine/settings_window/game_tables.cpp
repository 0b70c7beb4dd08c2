/*
 * Reads single cells of the game database's Items, Missions and Sections tables, using a row key
 * made from an id, and compares number cells within kTableTolerance. GetMissionTown chains two of
 * these look-ups: mission to section, then section to town.
 */
#include "engine/settings_window/game_tables.h"

#include <cmath>

#include "engine/account_settings.h"
#include "session/globals.h"

namespace yz {

int32_t TableKeyNumber(std::string_view key) { return ParseSettingInt(std::string(key)); }

bool CellEquals(const Json& cell, double value) {
  // A string cell such as "1001" never matches, because only number cells count.
  return cell.IsNumber() && std::fabs(cell.AsDouble() - value) <= kTableTolerance;
}

std::string ItemName(int32_t itemId) {
  return G().gameDatabase.Table("Items").Get(std::to_string(itemId)).At(0).AsString();
}

std::string MissionName(int32_t missionId) {
  return G().gameDatabase.Table("Missions").Get(std::to_string(missionId)).At(7).AsString();
}

int32_t GetMissionSection(int32_t missionId) {
  return G().gameDatabase.Table("Missions").Get(std::to_string(missionId)).At(0).AsInt32();
}

int32_t GetSectionTown(int32_t sectionId) {
  return G().gameDatabase.Table("Sections").Get(std::to_string(sectionId)).At(2).AsInt32();
}

int32_t GetMissionTown(int32_t missionId) {
  // An unknown mission is in section 0, whose row may well name a town.
  return GetSectionTown(GetMissionSection(missionId));
}

}  // namespace yz
