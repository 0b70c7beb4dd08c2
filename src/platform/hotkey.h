#pragma once
// Global hotkeys: a key combination that reaches the program even while
// another window has the focus. Registration goes through one replaceable
// service so tests can record it. The model's own default registers nothing
// and says so, which callers handle as a key that another program holds; the
// program installs the desktop's service (platform/hotkey_x11_view.h) when it
// starts.

#include <cstdint>

class QObject;

namespace yz {

// Virtual-key code of F1; F2 … F24 follow it.
inline constexpr int kVirtualKeyF1 = 112;

class HotkeyService {
 public:
  virtual ~HotkeyService() = default;
  // Registers the key on window, its presses to be delivered to receiver;
  // modifiers 0 means the key alone. Returns a non-zero id, or 0 when the
  // key could not be registered.
  virtual int32_t Register(QObject* window, QObject* receiver, uint32_t modifiers, int virtualKey) = 0;
  // Releases a registration made on window; false when there was none.
  virtual bool Release(QObject* window, int32_t id) = 0;
};

HotkeyService& CurrentHotkeys();
void SetHotkeys(HotkeyService* service);         // nullptr restores the default
void SetDefaultHotkeys(HotkeyService* service);  // nullptr: none

}  // namespace yz
