#pragma once
// The boss-key and shutdown window "设置老板键": chooses the function key
// registered as the boss key and records the shutdown preferences, both in
// the application record and in the account's settings file.

#include <QWidget>
#include <cstdint>

#include "engine/settings_window/form_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace yz {

class BossKeyWindow final : public QWidget {
 public:
  explicit BossKeyWindow(QWidget* owner);

  void OnBossKeyWindowCreated();
  void OnHotkeyOkButtonClicked();
  void OnHotkeyCancelButtonClicked();
  void OnShutdownOkButtonClicked();

 private:
  // The controls the handlers work with, bound once by name.
  struct Controls {
    QGroupBox* hotkeyGroup;
    QComboBox* hotkeyBox;
    QCheckBox* hideTrayIconCheck;
    QPushButton* hotkeyOkButton;
    QPushButton* hotkeyCancelButton;
    QCheckBox* autoShutdownCheck;
    QComboBox* shutdownTimeBox;
    QCheckBox* forceShutdownCheck;
    QPushButton* shutdownOkButton;
  };

  Controls controls_{};
  FormControls fields_;
  uint64_t generation_;
};

// Opens the window owned by owner, or raises the one already open.
void ShowBossKeyWindow(QWidget* owner);
BossKeyWindow* TheBossKeyWindow();

}  // namespace yz
