/*
 * Gives one BagPanelHooks object, created on first call and shared afterwards.
 */
#include "features/inventory/bag/bag_hooks.h"

namespace yz {

BagPanelHooks& TheBagPanelHooks() {
  static BagPanelHooks hooks;
  return hooks;
}

}  // namespace yz
