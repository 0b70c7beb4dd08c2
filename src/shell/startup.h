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
void InitAppInfo();

}  // namespace yz
