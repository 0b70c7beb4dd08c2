#include "session/startup_data.h"

namespace yz {

void LoadStartupData() {
  // zlib is linked into the program, so no library file is written beside it.
}

}  // namespace yz
