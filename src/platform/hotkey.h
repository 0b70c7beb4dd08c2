#pragma once
// Global hotkeys: a key combination that reaches the program even while
// another window has the focus. Registration goes through one replaceable
// service so tests can record it. On an X11 desktop the default grabs the
// key on the display; elsewhere (the offscreen platform, no display) it
// registers nothing and says so, which callers handle as a key that another
// program holds.

#include <cstdint>

class QWidget;

namespace yz {

// Virtual-key code of F1; F2 … F24 follow it.
inline constexpr int kVirtualKeyF1 = 112;

class HotkeyService {
 public:
  virtual ~HotkeyService() = default;
  // Registers the key on window, its presses to be delivered to receiver;
  // modifiers 0 means the key alone. Returns a non-zero id, or 0 when the
  // key could not be registered.
  virtual int32_t Register(QWidget* window, QWidget* receiver, uint32_t modifiers, int virtualKey) = 0;
  // Releases a registration made on window; false when there was none.
  virtual bool Release(QWidget* window, int32_t id) = 0;
};

HotkeyService& CurrentHotkeys();
void SetHotkeys(HotkeyService* service);  // nullptr restores the default

}  // namespace yz
