#include "shell/registration.h"

#include "engine/formation.h"
#include "engine/registration.h"
#include "features/inventory/bag/bag_registration.h"
#include "session/connection/registration.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"

namespace yz {

void RegisterAll() {
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  RegisterEngine();
  RegisterFormation();
  RegisterBag();
}

}  // namespace yz
