#include "engine/setting_offers.h"

#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/account_settings.h"
#include "engine/boss_key_controls.h"
#include "engine/settings_window/settings_controls.h"
#include "session/start_time.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

using OfferKey = std::pair<Slot, int>;  // slot, element (0 for a single value)

int64_t ItemCount(const char* items) {
  if (*items == '\0') return 0;
  int64_t count = 1;
  for (const char* c = items; *c != '\0'; ++c) count += *c == '|' ? 1 : 0;
  return count;
}

std::optional<SettingOffer> OfferOfRow(const ControlRow& row) {
  using Kind = SettingOffer::Kind;
  switch (row.shows.binding) {
    case Binding::Index:
    case Binding::IndexPlus1: {
      const int64_t count = ItemCount(row.caption);
      // A box filled at run time has no fixed list to hold a value to.
      if (count == 0) return std::nullopt;
      const int64_t first = row.shows.binding == Binding::Index ? 0 : 1;
      // Nothing selected is position -1, stored as it stands or plus one.
      return SettingOffer{Kind::Range, first, first + count - 1, first - 1};
    }
    case Binding::Int:
      return SettingOffer{Kind::Range, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                          std::nullopt};
    case Binding::Time:
      return SettingOffer{Kind::ClockTime, 0, 0, std::nullopt};
    default:
      return std::nullopt;
  }
}

std::map<OfferKey, SettingOffer> BuildOffers() {
  std::map<OfferKey, SettingOffer> offers;
  for (const FormTable* table : {&SettingsControls(), &BossKeyControls()}) {
    for (const ControlRow& row : table->rows) {
      if (const std::optional<SettingOffer> offer = OfferOfRow(row)) {
        offers.emplace(OfferKey{row.shows.slot, row.shows.element}, *offer);
      }
    }
  }
  return offers;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One or two digits of hour, a colon and two digits of minute.
bool IsClockTime(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != colon && !IsDigit(text[i])) return false;
  }
  const int hour = std::stoi(text.substr(0, colon));
  const int minute = std::stoi(text.substr(colon + 1));
  return hour < 24 && minute < 60;
}

// What a start time does where the timed routines read it.
std::string StartTimeEffect(const std::string& text) {
  const std::optional<MinuteOfDay> opening = StartTimeOpening(text);
  if (!opening) return "定时后整天都不会执行";
  std::string start;
  AppendTwoDigits(start, opening->hour);
  start += ':';
  AppendTwoDigits(start, opening->minute);
  return "定时后从" + start + "起执行";
}

std::string Number(int64_t value) { return std::to_string(value); }

// What a choice outside a fixed list does where its routine reads it, or
// nothing when no routine gives it a meaning: then the key's default is
// read.
std::optional<std::string> ListValueEffect(Slot slot, int64_t value) {
  switch (slot) {
    case Slot::TravelPriority:
      // Above the four reward kinds no reward is named.
      if (value <= 0) return "仙旅奇缘跳过这一优先顺序";
      return std::nullopt;
    case Slot::PeachReserve:
      return "仙桃多于" + Number(value) + "个时才摘";
    case Slot::WorshipIncenseKind:
    case Slot::FactionIncenseKind:
      return "VIP2级及以上按类别" + Number(value) + "上香，以下上白檀香";
    case Slot::ArenaPosition:
      if (value <= 0) return "按对手位置竞技时不挑战";
      return "按对手位置竞技时挑战第" + Number(value) + "位，没有这一位时不挑战";
    case Slot::TowerSellMode:
      return "爬六道时不出售";
    case Slot::SeedRefreshTree:
      return "药园不刷新品质";
    case Slot::HotkeyIndex:
      if (value <= 0) return "不注册老板键，之前注册的老板键（如有）仍然有效";
      if (value <= 24) return "老板键注册为F" + Number(value);
      return "没有这个按键，老板键被取消";
    default:
      // The flower amounts are what the server is sent: 1, 2 or 3 only.
      return std::nullopt;
  }
}

SettingReading Kept(std::string effect) { return {SettingReading::Kind::Kept, std::move(effect)}; }

// What 确定 in the window of a fixed list that shows nothing does: it
// stores saved in the value's place, and when saved does something else
// than the value did (effect), that is said too.
std::string UnselectedSaveEffect(Slot slot, int64_t saved, const std::string& effect) {
  // That window registers the key at once: nothing chosen takes the boss
  // key away.
  if (slot == Slot::HotkeyIndex) return "；在设置老板键窗口按确定会撤销已注册的老板键，并存为" + Number(saved);
  std::string text = "；保存设置后存为" + Number(saved);
  const std::optional<std::string> then = ListValueEffect(slot, saved);
  if (then && *then != effect) text += "，届时" + *then;
  return text;
}

}  // namespace

SettingOffer OfferOfKey(const SettingKey& key) {
  static const std::map<OfferKey, SettingOffer> offers = BuildOffers();
  const auto found = offers.find({key.field->slot, static_cast<int>(key.element)});
  return found == offers.end() ? SettingOffer{} : found->second;
}

SettingReading ReadingOfValue(const SettingKey& key, const std::string& text) {
  const SettingOffer offer = OfferOfKey(key);
  switch (offer.kind) {
    case SettingOffer::Kind::Anything:
      return {};
    case SettingOffer::Kind::ClockTime:
      if (IsClockTime(text)) return {};
      return Kept(StartTimeEffect(text));
    case SettingOffer::Kind::Range: {
      const int64_t value = ParseSettingNumber(text);
      if (value >= offer.low && value <= offer.high) return {};
      if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return {SettingReading::Kind::Default, {}};
      }
      std::optional<std::string> effect = ListValueEffect(key.field->slot, value);
      if (!effect) return {SettingReading::Kind::Default, {}};
      if (offer.unselected) *effect += UnselectedSaveEffect(key.field->slot, *offer.unselected, *effect);
      return Kept(std::move(*effect));
    }
  }
  return {};
}

}  // namespace yz
