#include "shell/registration.h"

#include "engine/registration.h"

namespace yz {

void RegisterAll() { RegisterEngine(); }

}  // namespace yz
