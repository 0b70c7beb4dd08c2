#include "shell/windows.h"

#include <string>

#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {

void OpenBrowserWindow(QWidget* /*owner*/) {}
void OpenSettingsWindow(QWidget* /*owner*/) {}
void OpenBossKeyWindow(QWidget* /*owner*/) {}

void OpenAboutWindow(QWidget* owner) {
  const AppInfoRecord& app = G().appInfo;
  CurrentDialogs().Message(owner, "关于我们", app.title + "\n版本 " + app.softwareVersion, DialogIcon::Information);
}

}  // namespace yz
