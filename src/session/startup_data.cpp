#include "session/startup_data.h"

#include "platform/json.h"
#include "session/gamedb/game_database.h"
#include "session/protocol/protocol.h"

namespace yz {

void LoadStartupData() {
  // zlib is linked into the program, so no library file is written beside it.
  InitWireTypeNames();
  InstallProtocolDescription(Json(), false);
  LoadGameDatabase();
}

}  // namespace yz
