/*
 * Helpers shared by tool windows. One sets a widget up as a top-level window that deletes itself
 * on close and one raises an existing window. The other two are guards that show a warning and
 * return false when no account settings are loaded or the session generation has changed.
 */
#include "engine/settings_window/tool_window.h"

#include <QPointer>

#include "engine/account_settings.h"
#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {

void SetUpToolWindow(QWidget* window, const char* name, const char* title, int width, int height) {
  window->setObjectName(QString::fromUtf8(name));
  window->setWindowFlag(Qt::Window, true);
  window->setAttribute(Qt::WA_DeleteOnClose, true);
  window->setWindowTitle(QString::fromUtf8(title));
  window->resize(width, height);
  window->move(50, 50);
}

void RaiseToolWindow(QWidget* window) {
  // A minimized window comes back as the user left it.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

bool AccountSettingsReady(QWidget* owner) {
  if (AccountSettingsLoaded(G().session.settings)) return true;
  CurrentDialogs().Message(owner, "提示", kNotLoggedInMessage, DialogIcon::Warning);
  return false;
}

bool SessionStillOurs(QWidget* window, uint64_t generation) {
  if (G().sessionGeneration == generation) return true;
  // The message may let the window be closed and, with WA_DeleteOnClose, deleted; alive shows
  // whether it still exists.
  QPointer<QWidget> alive(window);
  CurrentDialogs().Message(window, "提示", kSessionReplacedMessage, DialogIcon::Warning);
  if (alive) window->close();
  return false;
}

}  // namespace yz
