#pragma once

namespace yz {

// Hooks the connection's timer handlers into the session's registry.
void RegisterConnection();

}  // namespace yz
