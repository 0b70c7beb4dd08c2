#pragma once
// Look-ups in the game database that the settings window's lists need.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

// Numbers read from the game database compare equal this close together.
inline constexpr double kTableTolerance = 0.0000001;

// A row's key as a number ("305" -> 305).
int32_t TableKeyNumber(std::string_view key);
// Whether a cell is a number within the tolerance of value.
bool CellEquals(const Json& cell, double value);
// Column 0 of the Items row of an item id; "" when there is none.
std::string ItemName(int32_t itemId);
// Column 7 of the Missions row of a mission id; "" when there is none.
std::string MissionName(int32_t missionId);
// The section of a mission: column 0 of its Missions row; 0 when unknown.
int32_t GetMissionSection(int32_t missionId);
// The town of a section: column 2 of its Sections row; 0 when unknown.
int32_t GetSectionTown(int32_t sectionId);
// The town of a mission: the town of its section; 0 when the mission is
// unknown.
int32_t GetMissionTown(int32_t missionId);

}  // namespace yz
