/*
 * Finds a field by its slot through the settings table, then reads or writes it through the typed
 * pointer or span that the table returns. List elements are numbered from 1. Asking for a slot,
 * element or field type that does not exist throws.
 */
#include "engine/settings_window/field_access.h"

#include <stdexcept>
#include <type_traits>

#include "engine/settings_fields.h"

namespace yz {
namespace {

std::string SlotText(Slot slot) { return std::to_string(static_cast<int>(slot)); }

// Searches the table linearly on every call; a slot that no row carries throws std::out_of_range.
SettingRef RefOf(AutoPlaySettings& settings, Slot slot) {
  for (const SettingField& field : SettingFields()) {
    if (field.slot == slot) return field.ref(settings);
  }
  throw std::out_of_range("no settings slot " + SlotText(slot));
}

// Maps the one-based element onto the span: element 1 is list[0]. Zero, negatives and anything
// past the list's length throw std::out_of_range, so element 0 is never valid for a list.
template <typename T>
T& Element(std::span<T> list, Slot slot, int element) {
  if (element < 1 || static_cast<std::size_t>(element) > list.size()) {
    throw std::out_of_range("settings slot " + SlotText(slot) + " has no element " + std::to_string(element));
  }
  return list[static_cast<std::size_t>(element) - 1];
}

}  // namespace

// Flags read as 1 or 0, and scalar fields ignore element. Text and JSON fields throw
// std::logic_error.
int32_t SettingNumber(AutoPlaySettings& settings, Slot slot, int element) {
  return std::visit(
      [&](auto ref) -> int32_t {
        using T = decltype(ref);
        if constexpr (std::is_same_v<T, bool*>) {
          return *ref ? 1 : 0;
        } else if constexpr (std::is_same_v<T, int32_t*>) {
          return *ref;
        } else if constexpr (std::is_same_v<T, std::span<bool>>) {
          return Element(ref, slot, element) ? 1 : 0;
        } else if constexpr (std::is_same_v<T, std::span<int32_t>>) {
          return Element(ref, slot, element);
        } else {
          throw std::logic_error("settings slot " + SlotText(slot) + " is not a number");
        }
      },
      RefOf(settings, slot));
}

// Any nonzero value stores true in a flag, so 2 and -1 both read back as 1.
void SetSettingNumber(AutoPlaySettings& settings, Slot slot, int element, int32_t value) {
  std::visit(
      [&](auto ref) {
        using T = decltype(ref);
        if constexpr (std::is_same_v<T, bool*>) {
          *ref = value != 0;
        } else if constexpr (std::is_same_v<T, int32_t*>) {
          *ref = value;
        } else if constexpr (std::is_same_v<T, std::span<bool>>) {
          Element(ref, slot, element) = value != 0;
        } else if constexpr (std::is_same_v<T, std::span<int32_t>>) {
          Element(ref, slot, element) = value;
        } else {
          throw std::logic_error("settings slot " + SlotText(slot) + " is not a number");
        }
      },
      RefOf(settings, slot));
}

std::string SettingText(AutoPlaySettings& settings, Slot slot) {
  // std::get throws std::bad_variant_access when the slot's field is not a string.
  std::string* text = std::get<std::string*>(RefOf(settings, slot));
  return *text;
}

void SetSettingText(AutoPlaySettings& settings, Slot slot, const std::string& text) {
  *std::get<std::string*>(RefOf(settings, slot)) = text;
}

Json& SettingJson(AutoPlaySettings& settings, Slot slot) { return *std::get<Json*>(RefOf(settings, slot)); }

}  // namespace yz
