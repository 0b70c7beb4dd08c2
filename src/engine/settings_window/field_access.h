#pragma once
// Reading and writing one AutoPlaySettings field by its slot, the way
// the window's controls see it: a flag as 0 or 1, a number, a text, or one
// element of a list. The slot table of the settings file says which field a
// slot is, so the window keeps no second copy of that mapping.

#include <cstdint>
#include <string>

#include "platform/json.h"
#include "session/records/autoplay_settings.h"

namespace yz {

// element counts from 1 for list fields and is ignored for the others.
int32_t SettingNumber(AutoPlaySettings& settings, Slot slot, int element = 0);
void SetSettingNumber(AutoPlaySettings& settings, Slot slot, int element, int32_t value);
std::string SettingText(AutoPlaySettings& settings, Slot slot);
void SetSettingText(AutoPlaySettings& settings, Slot slot, const std::string& text);
Json& SettingJson(AutoPlaySettings& settings, Slot slot);

}  // namespace yz
