#pragma once
// The one description of every AutoPlaySettings field: its slot, where it
// lives in the per-account settings file and what it holds when the file
// does not say. Loading, saving and the tests all walk this table.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "session/records/autoplay_settings.h"

namespace yz {

inline constexpr const char* kBasicSection = "基本设置";
inline constexpr const char* kHotkeySection = "热键";

// A field of one record. Lists are reached element by element through the
// span (element number k is span[k - 1]).
using SettingRef = std::variant<bool*, int32_t*, std::string*, Json*, std::span<bool>, std::span<int32_t>>;

enum class SettingStorage {
  None,  // never in the file
  LoadAndSave,
  LoadOnly,  // written by the boss-key window, read at login
  SaveOnly,  // nothing sets it, but the file always carries it
};

enum class SettingDefault {
  Fixed,                 // defaultText
  ElementNumber,         // element k defaults to k
  ReservePowerPlusFive,  // mainMissionReservePower + 5, as just loaded
};

struct SettingField {
  Slot slot;
  const char* name;
  SettingRef (*ref)(AutoPlaySettings&);
  const char* section = nullptr;  // nullptr when not stored
  const char* key = nullptr;      // for lists the element number is appended
  SettingStorage storage = SettingStorage::None;
  const char* defaultText = "";  // as the file would hold it
  SettingDefault defaultRule = SettingDefault::Fixed;
  // Rows marked so, when adjacent, are written interleaved by boss number:
  // element 1 of each, then element 2 of each, and so on.
  bool perBoss = false;
};

// Every slot 0..102 once, keyed rows in the order the file is written.
std::span<const SettingField> SettingFields();

// One key of the file: a scalar field (element 0) or one element of a list.
struct SettingKey {
  const SettingField* field;
  std::size_t element;
  std::string key;
};
// The keys of every stored field in file order.
const std::vector<SettingKey>& SettingKeys();

}  // namespace yz
