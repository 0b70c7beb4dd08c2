#pragma once
// The windows that the main window's toolbar opens. Each opener is a
// replaceable hook so tests can watch the toolbar without starting a web
// engine or a settings window.

#include <functional>

class QWidget;

namespace yz {

struct WindowOpeners {
  std::function<void(QWidget*)> browser;
  std::function<void(QWidget*)> settings;
  std::function<void(QWidget*)> bossKey;
  std::function<void(QWidget*)> about;
};

// The openers in use; Reset puts the program's own back.
WindowOpeners& TheWindowOpeners();
void ResetWindowOpeners();

void OpenBrowserWindow(QWidget* owner);
void OpenSettingsWindow(QWidget* owner);
void OpenBossKeyWindow(QWidget* owner);
void OpenAboutWindow(QWidget* owner);

}  // namespace yz
