#include "platform/hotkey.h"

namespace yz {
namespace {

// Where no desktop hotkeys exist (no X11 display, the offscreen platform)
// every registration fails, so nothing is held and nothing needs releasing.
class NoHotkeys final : public HotkeyService {
 public:
  int32_t Register(QObject*, QObject*, uint32_t, int) override { return 0; }
  bool Release(QObject*, int32_t) override { return false; }
};

NoHotkeys g_noHotkeys;
HotkeyService* g_defaultHotkeys = &g_noHotkeys;
HotkeyService* g_hotkeys = nullptr;  // nullptr: the default

}  // namespace

HotkeyService& CurrentHotkeys() { return g_hotkeys ? *g_hotkeys : *g_defaultHotkeys; }

void SetHotkeys(HotkeyService* service) { g_hotkeys = service; }

void SetDefaultHotkeys(HotkeyService* service) { g_defaultHotkeys = service ? service : &g_noHotkeys; }

}  // namespace yz
