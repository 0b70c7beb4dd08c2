#pragma once
// What the program sets up at start that needs no window.

namespace yz {

// The version line on pane 7 of the status bar.
void ShowVersionStatus();
// Qt's own texts (the standard buttons of message boxes, the edit boxes'
// menus) in Chinese, from the system's Qt translations; false when they are
// not installed, and the texts stay English.
bool InstallQtChineseTranslation();
void InitAppInfo();

}  // namespace yz
