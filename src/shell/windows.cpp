/*
 * Keeps one table of toolbar window openers, built from the program's own windows on first use,
 * and routes each Open call through its slot. A slot left empty makes that Open do nothing, and
 * ResetWindowOpeners rebuilds the table.
 */
#include "shell/windows.h"

#include <string>

#include "engine/boss_key_window.h"
#include "engine/settings_window/settings_window.h"
#include "platform/dialogs.h"
#include "session/globals.h"
#include "session/login/browser_window.h"

namespace yz {
namespace {

WindowOpeners ProgramOpeners() {
  WindowOpeners openers;
  openers.browser = [](QWidget* owner) { ShowBrowserWindow(owner); };
  openers.settings = [](QWidget* owner) { ShowSettingsWindow(owner); };
  openers.bossKey = [](QWidget* owner) { ShowBossKeyWindow(owner); };
  openers.about = [](QWidget* owner) {
    const AppInfoRecord& app = G().appInfo;
    // The about box shows the title and software version from AppInfo.
    CurrentDialogs().Message(owner, "关于我们", app.title + "\n版本 " + app.softwareVersion, DialogIcon::Information);
  };
  return openers;
}

void Open(const std::function<void(QWidget*)>& opener, QWidget* owner) {
  if (opener) opener(owner);
}

}  // namespace

WindowOpeners& TheWindowOpeners() {
  // A function-local static, built once on the first call and shared by every later caller.
  static WindowOpeners openers = ProgramOpeners();
  return openers;
}

void ResetWindowOpeners() { TheWindowOpeners() = ProgramOpeners(); }

void OpenBrowserWindow(QWidget* owner) { Open(TheWindowOpeners().browser, owner); }
void OpenSettingsWindow(QWidget* owner) { Open(TheWindowOpeners().settings, owner); }
void OpenBossKeyWindow(QWidget* owner) { Open(TheWindowOpeners().bossKey, owner); }
void OpenAboutWindow(QWidget* owner) { Open(TheWindowOpeners().about, owner); }

}  // namespace yz
