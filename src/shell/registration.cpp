#include "shell/registration.h"

#include "engine/registration.h"
#include "session/connection/registration.h"
#include "session/player/player_module.h"

namespace yz {

void RegisterAll() {
  RegisterConnection();
  RegisterPlayerModule();
  RegisterEngine();
}

}  // namespace yz
