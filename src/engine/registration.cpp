#include "engine/registration.h"

#include <optional>

#include "engine/account_settings.h"
#include "engine/scheduler.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {

void RegisterEngine() {
  SetTimerHook(TimerHook::AutoPlay, OnAutoPlayTimerTick);
  // The login reads the account's settings file once the player is in.
  RegisterPostLoginRequest("LoadAccountSettings", [](SessionContext& session, std::optional<int32_t>) {
    session.settings.iniPath =
        AccountSettingsPath(session.connection.serverId, session.connection.loginParams.playerName);
    LoadAccountSettings(session);
  });
}

}  // namespace yz
