#pragma once
// The boss-key and shutdown window "设置老板键": chooses the function key
// registered as the boss key and records the shutdown preferences, both in
// the application record and in the account's settings file.

#include <QWidget>

#include <cstdint>

#include "engine/settings_window/form_table.h"

namespace yz {

class BossKeyWindow final : public QWidget {
 public:
  explicit BossKeyWindow(QWidget* owner);

  void OnBossKeyWindowCreated();
  void OnHotkeyOkButtonClicked();
  void OnHotkeyCancelButtonClicked();
  void OnShutdownOkButtonClicked();

 private:
  uint64_t generation_;
};

// Opens the window owned by owner, or raises the one already open.
void ShowBossKeyWindow(QWidget* owner);
BossKeyWindow* TheBossKeyWindow();

}  // namespace yz
