#pragma once
// Places where the status panel plugs into the connection: the router redraws
// the panel after every player-module packet, and the one-second clock ticks
// the panel's countdown labels. The panel sets them when it is built; until
// then the router and the clock run without them.

#include <functional>

namespace yz {

struct SessionContext;

using PlayerPacketHook = std::function<void(SessionContext&)>;
void SetPlayerPacketHook(PlayerPacketHook hook);
void RunPlayerPacketHook(SessionContext& session);

using CountdownLabelTickHook = std::function<void()>;
void SetCountdownLabelTickHook(CountdownLabelTickHook hook);
void RunCountdownLabelTickHook();

}  // namespace yz
