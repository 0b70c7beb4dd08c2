#pragma once
// What the control that shows a stored key lets the user choose. A value in
// the file outside that was typed in by hand or left by another version:
// the program reads the key's default for it instead, and says so.

#include <cstdint>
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
};

// The offer of the control (in the settings or the boss-key window) that
// shows the key.
SettingOffer OfferOfKey(const SettingKey& key);

// Whether text, as the file holds it, is something the offer can show. A
// number is read as the file's numbers are, so a text without one is 0.
bool OfferHolds(const SettingOffer& offer, const std::string& text);

}  // namespace yz
