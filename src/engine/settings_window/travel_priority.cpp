/*
 * Resolves a clash among the four priority boxes after one changes: the first other box, checked
 * in a fixed order for each changed box, that repeats the changed box's position moves to the
 * lowest position no remaining box holds.
 */
#include "engine/settings_window/travel_priority.h"

namespace yz {
namespace {

constexpr int kKinds = 4;

// The order in which the other boxes are compared with the changed one.
constexpr int kCompareOrder[4][3] = {{2, 3, 4}, {1, 3, 4}, {2, 1, 4}, {2, 3, 1}};

}  // namespace

std::array<int, 4> ResolveTravelPriority(std::array<int, 4> positions, int changedBox) {
  if (changedBox < 1 || changedBox > kKinds) return positions;
  const int value = positions[changedBox - 1];
  for (const int other : kCompareOrder[changedBox - 1]) {
    if (positions[other - 1] != value) continue;
    // Example: {0,1,1,3} after box 2 changed: box 1 differs, box 3 repeats 1; 0 and 1 are taken, 2
    // is free, so the result is {0,1,2,3}.
    for (int candidate = 0; candidate < kKinds; ++candidate) {
      bool taken = false;
      for (int box = 1; box <= kKinds; ++box) {
        if (box != other && positions[box - 1] == candidate) taken = true;
      }
      if (!taken) {
        positions[other - 1] = candidate;
        break;
      }
    }
    break;
  }
  return positions;
}

}  // namespace yz
