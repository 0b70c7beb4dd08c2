#pragma once
// What the control that shows a stored key lets the user choose, and how a
// value in the file outside that is read: typed in by hand or left by
// another version, it keeps the meaning the routine that reads it gives it,
// and only a value nothing gives a meaning is read as the key's default.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings_fields.h"

namespace yz {

struct SettingOffer {
  enum class Kind {
    Anything,   // check boxes, free texts, lists filled from the game, keys without a control
    Range,      // a number from low to high: a fixed list's positions, or what a number edit holds
    ClockTime,  // "hh:mm" (or "h:mm"), 00:00 to 23:59
  };
  Kind kind = Kind::Anything;
  int64_t low = 0;
  int64_t high = 0;
  // A fixed list shows nothing for a value outside it, and its window's
  // 确定 stores this in its place: -1, or 0 for a list counted from 1.
  std::optional<int64_t> unselected;
};

// The offer of the control (in the settings or the boss-key window) that
// shows the key.
SettingOffer OfferOfKey(const SettingKey& key);

// How a value in the file is read.
struct SettingReading {
  enum class Kind {
    Offered,  // something its control offers: read as it stands
    Kept,     // outside the offer but read as it stands; effect says what it does
    Default,  // no meaning anywhere (a number past 32 bits): the key's default is read
  };
  Kind kind = Kind::Offered;
  std::string effect;  // for Kept, in the log's words
};

// The reading of text, as the file holds it, for the key. A number is read
// as the file's numbers are, so a text without one is 0.
SettingReading ReadingOfValue(const SettingKey& key, const std::string& text);

}  // namespace yz
