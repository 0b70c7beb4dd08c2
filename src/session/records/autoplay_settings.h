#pragma once
// The per-account automation options. Loaded after login from the account's
// settings file and read by every routine.

#include <array>
#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct AutoPlaySettings {
  // Filled in by the settings-record work; the lists that a blank session
  // must hold already exist here.
  std::array<int32_t, 4> worldBossEnabled{};
  std::array<int32_t, 30> merchantGroups{};
};

}  // namespace yz
