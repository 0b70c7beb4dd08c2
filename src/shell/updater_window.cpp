#include "shell/updater_window.h"

namespace yz {

void RunUpdaterWindow(QWidget* /*parent*/) {
  // No update check yet: the window would close at once, so start-up goes on
  // with an unknown latest version.
}

}  // namespace yz
