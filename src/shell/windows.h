#pragma once
// The windows that the main window's toolbar opens.

class QWidget;

namespace yz {

void OpenBrowserWindow(QWidget* owner);
void OpenSettingsWindow(QWidget* owner);
void OpenBossKeyWindow(QWidget* owner);
void OpenAboutWindow(QWidget* owner);

}  // namespace yz
