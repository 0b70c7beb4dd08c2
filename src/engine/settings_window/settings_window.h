#pragma once
// The settings window "游戏挂机设置": a view of the logged-in account's
// AutoPlaySettings on six tabs. OK stores every control back and saves the
// account's settings file; cancel closes without storing.

#include <QWidget>

#include <cstdint>

namespace yz {

class SettingsWindow final : public QWidget {
 public:
  explicit SettingsWindow(QWidget* owner);

  // Fills the lists and shows the settings; may wait for game requests.
  // False when the window was closed while it waited.
  bool OnSettingsWindowCreated();
  void OnSettingsOkButtonClicked();
  void OnSettingsCancelButtonClicked();
  bool IsReady() const { return ready_; }

 private:
  void ConnectEditors();
  // Runs an editor that may wait with the window disabled, so nothing is
  // stored from half-filled boxes meanwhile.
  void RunWaiting(bool (*editor)(QWidget*));

  uint64_t generation_;
  bool filling_ = true;
  bool ready_ = false;
};

// Opens the window owned by owner, or raises the one already open.
void ShowSettingsWindow(QWidget* owner);
// The open window, or nullptr.
SettingsWindow* TheSettingsWindow();

}  // namespace yz
