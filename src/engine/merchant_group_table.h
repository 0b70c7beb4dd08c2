#pragma once
// The mystery merchant's built-in item groups, shared by the settings
// window's list and the merchant routine that buys from them.

namespace yz {

// A JSON object whose members "1" … "30" are arrays of game item ids; group
// g is element g of the settings' merchantGroups.
const char* MerchantGroupTable();

}  // namespace yz
