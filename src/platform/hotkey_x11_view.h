#pragma once
// Global hotkeys on an X11 display: the key is grabbed on the root window,
// so its presses reach this program whichever window has the focus, and
// each press is posted to the registration's receiver as a key event.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/hotkey.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace yz {

class X11Hotkeys final : public HotkeyService {
 public:
  // A connection of its own to display (nullptr: $DISPLAY); nullptr when
  // there is no display to talk to.
  static std::unique_ptr<X11Hotkeys> Connect(const char* display = nullptr);
  ~X11Hotkeys() override;

  // Function keys only (virtual-key codes 112 … 135 for F1 … F24); 0 when
  // the key is unknown, has no key code on this keyboard, or another client
  // holds it.
  int32_t Register(QObject* window, QObject* receiver, uint32_t modifiers, int virtualKey) override;
  bool Release(QObject* window, int32_t id) override;

 private:
  struct Grab {
    uint8_t keycode;
    uint16_t modifiers;
    int virtualKey;
    QPointer<QObject> receiver;
  };

  X11Hotkeys(xcb_connection_t* connection, uint32_t root);
  uint8_t KeycodeOf(uint32_t keysym) const;
  bool GrabAll(uint8_t keycode, uint16_t modifiers);
  void UngrabAll(uint8_t keycode, uint16_t modifiers);
  void DeliverPendingEvents();

  xcb_connection_t* connection_;
  uint32_t root_;
  std::map<int32_t, Grab> grabs_;
  int32_t nextId_ = 1;
  QPointer<QSocketNotifier> notifier_;
};

// The desktop's hotkeys: the X11 service when Qt runs on xcb with a display,
// else nullptr. Chosen once, after the application knows its platform.
HotkeyService* DesktopHotkeys();

}  // namespace yz
