#pragma once

namespace yz {

// Hooks the engine's timer handlers into the session's registry.
void RegisterEngine();

}  // namespace yz
