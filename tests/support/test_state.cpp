#include "support/test_state.h"

#include "engine/settings_window/editor_requests.h"
#include "platform/clock.h"
#include "platform/desktop_services.h"
#include "platform/dialogs.h"
#include "platform/hotkey.h"
#include "platform/pump.h"
#include "session/codec/packet_codec.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/login_page.h"
#include "session/main_surface.h"
#include "session/registry.h"
#include "shell/program_exit.h"

namespace yz::test {

TestState::TestState() { Reset(); }

TestState::~TestState() {
  Reset();
  ReleaseGlobals();
}

void TestState::Reset() {
  AllocateGlobals();
  ClearRegistries();
  ClearLog();
  ResetQuitting();
  ResetRequestRefusalLog();
  ResetEditorRequests();
  SetPlayerPacketHook(nullptr);
  SetCountdownLabelTickHook(nullptr);
  SetLoginRunner(nullptr);
  SetLoginPage({});
  TheMainSurface() = MainSurface{};
  SetClock(nullptr);
  SetRandom(nullptr);
  SetPump(nullptr);
  SetDialogs(nullptr);
  SetDefaultDialogs(nullptr);
  SetHotkeys(nullptr);
  SetDefaultHotkeys(nullptr);
  SetUrlOpener(nullptr);
  SetDefaultUrlOpener(nullptr);
  SetProcessLauncher(nullptr);
  SetDefaultProcessLauncher(nullptr);
  SetProgramExit(nullptr);
}

}  // namespace yz::test
