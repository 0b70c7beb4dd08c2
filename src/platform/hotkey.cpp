#include "platform/hotkey.h"

#include <QGuiApplication>
#include <memory>

#include "platform/hotkey_x11.h"

namespace yz {
namespace {

// Where no desktop hotkeys exist (no X11 display, the offscreen platform)
// every registration fails, so nothing is held and nothing needs releasing.
class NoHotkeys final : public HotkeyService {
 public:
  int32_t Register(QWidget*, QWidget*, uint32_t, int) override { return 0; }
  bool Release(QWidget*, int32_t) override { return false; }
};

NoHotkeys g_noHotkeys;
HotkeyService* g_hotkeys = nullptr;  // nullptr: the desktop's own

HotkeyService& DesktopHotkeys() {
  // Chosen once the application knows its platform.
  if (!QGuiApplication::instance()) return g_noHotkeys;
  static const std::unique_ptr<X11Hotkeys> x11 =
      QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY")
          ? X11Hotkeys::Connect()
          : nullptr;
  if (x11) return *x11;
  return g_noHotkeys;
}

}  // namespace

HotkeyService& CurrentHotkeys() { return g_hotkeys ? *g_hotkeys : DesktopHotkeys(); }

void SetHotkeys(HotkeyService* service) { g_hotkeys = service; }

}  // namespace yz
