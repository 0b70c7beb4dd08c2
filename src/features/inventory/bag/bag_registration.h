#pragma once

namespace yz {

// The item module's dispatcher, the bag's steps after a login and the
// panel's button handlers.
void RegisterBag();

}  // namespace yz
