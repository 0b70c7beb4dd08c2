#include "engine/setting_offers.h"

#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/account_settings.h"
#include "engine/boss_key_controls.h"
#include "engine/settings_window/settings_controls.h"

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
      return SettingOffer{Kind::Range, first, first + count - 1};
    }
    case Binding::Int:
      return SettingOffer{Kind::Range, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case Binding::Time:
      return SettingOffer{Kind::ClockTime};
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

}  // namespace

SettingOffer OfferOfKey(const SettingKey& key) {
  static const std::map<OfferKey, SettingOffer> offers = BuildOffers();
  const auto found = offers.find({key.field->slot, static_cast<int>(key.element)});
  return found == offers.end() ? SettingOffer{} : found->second;
}

bool OfferHolds(const SettingOffer& offer, const std::string& text) {
  switch (offer.kind) {
    case SettingOffer::Kind::Anything:
      return true;
    case SettingOffer::Kind::Range: {
      const int64_t value = ParseSettingNumber(text);
      return value >= offer.low && value <= offer.high;
    }
    case SettingOffer::Kind::ClockTime:
      return IsClockTime(text);
  }
  return true;
}

}  // namespace yz
