#pragma once

namespace yz {

// Fills the session's registries with every feature's dispatchers, routines
// and timer handlers.
void RegisterAll();

}  // namespace yz
