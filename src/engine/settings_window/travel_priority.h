#pragma once
// The four travel-event priority boxes each name one reward kind; after the
// user changes one, a box that now shows the same kind moves to a kind that
// no other box shows.

#include <array>

namespace yz {

// positions[j - 1] is box j's position (-1 = none); box j (1..4) was just
// changed. At most one other box moves, to the lowest position the three
// boxes other than it leave free.
std::array<int, 4> ResolveTravelPriority(std::array<int, 4> positions, int changedBox);

}  // namespace yz
