#pragma once
// Material collection: for each reel the user ticked in the settings
// window's material list, the missions that drop its missing materials are
// fought until the player holds enough for the wanted number of reels or
// runs out of power.

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunMaterialCollection(SessionContext& session);

// 1 when some entry of materialTargets is ticked ([reel item id, true,
// count]), else 0.
int HasEnabledMaterial(const SessionContext& session);

void RegisterMaterialCollection();

}  // namespace yz
