/*
 * Grabs function keys on the X11 root window over an xcb connection of its own and turns their
 * presses into Qt key events. Connect opens the connection and finds the chosen screen's root. The
 * constructor ties the connection's socket to a QSocketNotifier, so DeliverPendingEvents runs
 * whenever the server sends data. Register maps a virtual key to a keysym and then a keycode,
 * grabs it with each lock variant, and records a Grab under a fresh id in grabs_.
 * DeliverPendingEvents matches key presses against grabs_ and posts them to receivers, while
 * Release and the destructor ungrab.
 */
#include "platform/hotkey_x11_view.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <cstdlib>

namespace yz {
namespace {

constexpr uint32_t kKeysymF1 = 0xFFBE;  // F1 … F35 follow in order
// Register accepts offsets 0 to 23 from kVirtualKeyF1, so only F1 to F24 can be registered.
constexpr int kFunctionKeys = 24;

// Caps Lock and Num Lock must not stop the key from working, so every
// registration is grabbed with each combination of the two.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

std::unique_ptr<X11Hotkeys> X11Hotkeys::Connect(const char* display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  if (!connection || xcb_connection_has_error(connection)) {
    if (connection) xcb_disconnect(connection);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // xcb_connect reports which screen the display names; the roots iterator is stepped that many
  // times, and running out leaves rem at 0.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(connection, screens.data->root));
}

X11Hotkeys::X11Hotkeys(xcb_connection_t* connection, uint32_t root) : connection_(connection), root_(root) {
  // The notifier belongs to the application, which may end before this
  // service does.
  notifier_ =
      new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, QCoreApplication::instance());
  // The lambda captures this, so the destructor deletes the notifier before anything else to stop
  // activations reaching a dying object.
  QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { DeliverPendingEvents(); });
}

X11Hotkeys::~X11Hotkeys() {
  // data() is null when the application has already deleted the notifier, and deleting null does
  // nothing.
  delete notifier_.data();
  for (const auto& [id, grab] : grabs_) UngrabAll(grab.keycode, grab.modifiers);
  xcb_flush(connection_);
  xcb_disconnect(connection_);
}

uint8_t X11Hotkeys::KeycodeOf(uint32_t keysym) const {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const uint8_t first = setup->min_keycode;
  // For example, keycodes 8 to 255 give 248, which still fits the request's uint8_t count.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<uint8_t>(count)), nullptr);
  if (!reply) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
  const int perKeycode = reply->keysyms_per_keycode;
  uint8_t keycode = 0;
  for (int i = 0; perKeycode > 0 && i < length; ++i) {
    if (keysyms[i] == keysym) {
      // The reply holds perKeycode keysyms for each keycode in turn, so with 7 per keycode a match
      // at index 470 is keycode 8 + 67 = 75; the first keycode with the keysym in any column wins.
      keycode = static_cast<uint8_t>(first + i / perKeycode);
      break;
    }
  }
  std::free(reply);
  return keycode;
}

bool X11Hotkeys::GrabAll(uint8_t keycode, uint16_t modifiers) {
  for (const uint16_t locks : kLockVariants) {
    // A checked request waits for the server's answer, so a key that another client already holds
    // shows up here as an error.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 1, root_, static_cast<uint16_t>(modifiers | locks), keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
      std::free(error);
      // Without the plain key the registration fails; a lock variant that
      // another client holds only costs that combination.
      if (locks == 0) return false;
    }
  }
  return true;
}

void X11Hotkeys::UngrabAll(uint8_t keycode, uint16_t modifiers) {
  for (const uint16_t locks : kLockVariants) {
    xcb_ungrab_key(connection_, keycode, root_, static_cast<uint16_t>(modifiers | locks));
  }
}

int32_t X11Hotkeys::Register(QObject*, QObject* receiver, uint32_t modifiers, int virtualKey) {
  const int function = virtualKey - kVirtualKeyF1;
  // X modifier masks fit in the low byte.
  if (function < 0 || function >= kFunctionKeys || modifiers > 0xFF) return 0;
  const uint8_t keycode = KeycodeOf(kKeysymF1 + static_cast<uint32_t>(function));
  if (keycode == 0) return 0;
  const auto mods = static_cast<uint16_t>(modifiers);
  const bool grabbed = GrabAll(keycode, mods);
  if (!grabbed) UngrabAll(keycode, mods);
  xcb_flush(connection_);
  // Events that xcb read off the socket while waiting for the grab replies sit in its queue, where
  // the notifier would not report them.
  DeliverPendingEvents();
  if (!grabbed) return 0;
  // Ids start at 1, so 0 stays free to mean failure.
  const int32_t id = nextId_++;
  grabs_[id] = Grab{keycode, mods, virtualKey, receiver};
  return id;
}

bool X11Hotkeys::Release(QObject*, int32_t id) {
  const auto found = grabs_.find(id);
  if (found == grabs_.end()) return false;
  UngrabAll(found->second.keycode, found->second.modifiers);
  grabs_.erase(found);
  xcb_flush(connection_);
  // The result reports whether the connection survived the flush of the ungrab requests.
  return xcb_connection_has_error(connection_) == 0;
}

void X11Hotkeys::DeliverPendingEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The high bit marks events sent by another client, and it is masked off so those still count
    // as presses.
    if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
      const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
      // A grab made with Shift (1) matches a press with Num Lock on, whose state is 1|16 = 17,
      // because 17 minus the lock bits gives 1.
      const uint16_t state = press->state & static_cast<uint16_t>(~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));
      for (const auto& [id, grab] : grabs_) {
        // receiver is null once that object has been destroyed.
        if (grab.keycode != press->detail || grab.modifiers != state || !grab.receiver) continue;
        // Qt's function keys are consecutive, so kVirtualKeyF1 + 2 becomes Qt::Key_F3, and the
        // event is posted with no modifiers.
        const int qtKey = Qt::Key_F1 + (grab.virtualKey - kVirtualKeyF1);
        QCoreApplication::postEvent(grab.receiver, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
      }
    }
    std::free(event);
  }
}

HotkeyService* DesktopHotkeys() {
  if (!QGuiApplication::instance()) return nullptr;
  // The choice is made on the first call that finds an application and is kept for every later
  // call.
  static const std::unique_ptr<X11Hotkeys> x11 =
      QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY")
          ? X11Hotkeys::Connect()
          : nullptr;
  return x11.get();
}

}  // namespace yz
