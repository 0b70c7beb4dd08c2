#include "engine/account_settings.h"

#include <limits>
#include <type_traits>

#include "engine/setting_offers.h"
#include "engine/settings_fields.h"
#include "platform/files.h"
#include "platform/hotkey.h"
#include "platform/ini.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"

namespace yz {
namespace {

constexpr const char* kTrue = "真";
constexpr const char* kFalse = "假";

int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string DefaultText(const SettingField& field, std::size_t element, const AutoPlaySettings& settings) {
  switch (field.defaultRule) {
    case SettingDefault::ElementNumber:
      return std::to_string(element);
    case SettingDefault::ReservePowerPlusFive:
      return std::to_string(ClampToInt32(int64_t{settings.mainMissionReservePower} + 5));
    case SettingDefault::Fixed:
      break;
  }
  return field.defaultText;
}

void SetFromText(const SettingRef& ref, std::size_t element, const std::string& text) {
  std::visit(
      [&](auto target) {
        using T = decltype(target);
        if constexpr (std::is_same_v<T, bool*>) {
          *target = ParseSettingBool(text);
        } else if constexpr (std::is_same_v<T, int32_t*>) {
          *target = ParseSettingInt(text);
        } else if constexpr (std::is_same_v<T, std::string*>) {
          *target = text;
        } else if constexpr (std::is_same_v<T, Json*>) {
          // Text that is not JSON leaves no value: no plan is usable then.
          *target = Json::Parse(text);
        } else if constexpr (std::is_same_v<T, std::span<bool>>) {
          target[element - 1] = ParseSettingBool(text);
        } else {
          target[element - 1] = ParseSettingInt(text);
        }
      },
      ref);
}

std::string ValueText(const SettingRef& ref, std::size_t element) {
  return std::visit(
      [&](auto source) -> std::string {
        using T = decltype(source);
        if constexpr (std::is_same_v<T, bool*>) {
          return SettingBoolText(*source);
        } else if constexpr (std::is_same_v<T, int32_t*>) {
          return std::to_string(*source);
        } else if constexpr (std::is_same_v<T, std::string*>) {
          return *source;
        } else if constexpr (std::is_same_v<T, Json*>) {
          return source->ToText();
        } else if constexpr (std::is_same_v<T, std::span<bool>>) {
          return SettingBoolText(source[element - 1]);
        } else {
          return std::to_string(source[element - 1]);
        }
      },
      ref);
}

// A value its control cannot show is named once per run (the file is read
// again at every login), with what the program does with it; the file keeps
// it until the user saves.
void ReportValueOutsideOffer(const SessionContext& session, const SettingKey& key, const std::string& value,
                             const SettingReading& reading, const std::string& fallback) {
  const std::string& path = session.settings.iniPath;
  if (!G().reportedSettingValues.insert(path + "\n" + key.key + "\n" + value).second) return;
  const char* why = OfferOfKey(key).kind == SettingOffer::Kind::ClockTime ? "不是00:00到23:59的时间" : "超出可选范围";
  const std::string effect =
      reading.kind == SettingReading::Kind::Kept ? reading.effect : "按默认值" + fallback + "使用，保存设置后改写";
  // The path holds the player's name and the value is typed by hand: either
  // may hold a "<", which must not split the line.
  AppendLog(session, OneLogLineText("[系统]设置文件" + path + "中" + key.key + "=" + value + why + "，" + effect));
}

bool IsLoaded(const SettingField& field) {
  return field.storage == SettingStorage::LoadAndSave || field.storage == SettingStorage::LoadOnly;
}

bool IsSaved(const SettingField& field) {
  return field.storage == SettingStorage::LoadAndSave || field.storage == SettingStorage::SaveOnly;
}

// The boss key is one function key on the main window, delivered to the
// hotkey label. The application record holds the registration across
// sessions, so a new login replaces it rather than adding a second one.
void RegisterBossKey(int32_t hotkeyIndex) {
  if (hotkeyIndex <= 0) return;  // an earlier registration stays in force
  AppInfoRecord& app = G().appInfo;
  const MainSurface& surface = TheMainSurface();
  HotkeyService& hotkeys = CurrentHotkeys();
  if (app.hotkeyId != 0) hotkeys.Release(surface.window, app.hotkeyId);
  // A virtual-key code is one byte; a larger index names no key at all.
  const int64_t virtualKey = int64_t{kVirtualKeyF1} - 1 + hotkeyIndex;
  app.hotkeyId =
      virtualKey <= 0xFF ? hotkeys.Register(surface.window, surface.hotkeyLabel, 0, static_cast<int>(virtualKey)) : 0;
}

}  // namespace

bool ParseSettingBool(const std::string& text) { return text == kTrue; }

const char* SettingBoolText(bool value) { return value ? kTrue : kFalse; }

int32_t ParseSettingInt(const std::string& text) { return ClampToInt32(ParseSettingNumber(text)); }

int64_t ParseSettingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Past the 32-bit range the rest of the digits cannot bring it back.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  return negative ? -value : value;
}

std::string AccountSettingsPath(const std::string& serverId, const std::string& playerName) {
  return RunPath("Setting/JB_" + SanitiseFileName(serverId) + "_" + SanitiseFileName(playerName) + ".ini");
}

void LoadAccountSettings(SessionContext& session) {
  AutoPlaySettings& settings = session.settings;
  const IniFile ini = IniFile::Load(settings.iniPath);
  // Two passes: a default computed from another field (the run power from
  // the reserve power) needs that field loaded first.
  for (const bool computedDefaults : {false, true}) {
    for (const SettingKey& key : SettingKeys()) {
      const SettingField& field = *key.field;
      if (!IsLoaded(field)) continue;
      if ((field.defaultRule == SettingDefault::ReservePowerPlusFive) != computedDefaults) continue;
      const std::string fallback = DefaultText(field, key.element, settings);
      std::string text = ini.Read(field.section, key.key, fallback);
      if (const SettingReading reading = ReadingOfValue(key, text); reading.kind != SettingReading::Kind::Offered) {
        ReportValueOutsideOffer(session, key, text, reading, fallback);
        if (reading.kind == SettingReading::Kind::Default) text = fallback;
      }
      SetFromText(field.ref(settings), key.element, text);
    }
  }
  RegisterBossKey(settings.hotkeyIndex);
}

bool SaveAccountSettings(SessionContext& session) {
  AutoPlaySettings& settings = session.settings;
  // Updating the loaded file in place keeps the boss-key window's sections
  // and any key this version does not know.
  IniFile ini = IniFile::Load(settings.iniPath);
  for (const SettingKey& key : SettingKeys()) {
    const SettingField& field = *key.field;
    if (IsSaved(field)) ini.Write(field.section, key.key, ValueText(field.ref(settings), key.element));
  }
  if (ini.SaveAs(settings.iniPath)) return true;
  AppendLog(session, "[系统]挂机设置保存失败：" + OneLogLineText(settings.iniPath));
  return false;
}

}  // namespace yz
