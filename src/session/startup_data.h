#pragma once

namespace yz {

// Loads what the session needs before the user can act: the wire-type names,
// the built-in protocol description and the game database.
void LoadStartupData();

}  // namespace yz
