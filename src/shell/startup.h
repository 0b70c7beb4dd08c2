#pragma once
// The program's entry and the main window's creation.

namespace yz {

class MainWindow;

int ProgramEntry(int argc, char** argv);
// Everything that runs while the main window is being created: captions and
// versions, the application record, the start-up data, the update check, the
// version line, the settings folder and the disclaimer.
void OnMainWindowCreated(MainWindow& window);
// The version line on pane 7 of the status bar.
void ShowVersionStatus();
// Qt's own texts (the standard buttons of message boxes, the edit boxes'
// menus) in Chinese, from the system's Qt translations; false when they are
// not installed, and the texts stay English.
bool InstallQtChineseTranslation();
void InitAppInfo();

}  // namespace yz
