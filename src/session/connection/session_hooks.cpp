#include "session/connection/session_hooks.h"

namespace yz {
namespace {
PlayerPacketHook g_playerPacketHook;
CountdownLabelTickHook g_countdownLabelTickHook;
}  // namespace

void SetPlayerPacketHook(PlayerPacketHook hook) { g_playerPacketHook = std::move(hook); }

void RunPlayerPacketHook(SessionContext& session) {
  // A copy: the hook may replace itself while it runs.
  const PlayerPacketHook hook = g_playerPacketHook;
  if (hook) hook(session);
}

void SetCountdownLabelTickHook(CountdownLabelTickHook hook) { g_countdownLabelTickHook = std::move(hook); }

void RunCountdownLabelTickHook() {
  const CountdownLabelTickHook hook = g_countdownLabelTickHook;
  if (hook) hook();
}

}  // namespace yz
