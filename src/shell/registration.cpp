#include "shell/registration.h"

namespace yz {

void RegisterAll() {}

}  // namespace yz
