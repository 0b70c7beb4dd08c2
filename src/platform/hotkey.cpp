#include "platform/hotkey.h"

namespace yz {
namespace {

// No desktop hotkeys yet: every registration fails, so nothing is held and
// nothing needs releasing.
class NoHotkeys final : public HotkeyService {
 public:
  int32_t Register(QWidget*, QWidget*, uint32_t, int) override { return 0; }
  bool Release(QWidget*, int32_t) override { return false; }
};

NoHotkeys g_noHotkeys;
HotkeyService* g_hotkeys = &g_noHotkeys;

}  // namespace

HotkeyService& CurrentHotkeys() { return *g_hotkeys; }

void SetHotkeys(HotkeyService* service) { g_hotkeys = service ? service : &g_noHotkeys; }

}  // namespace yz
