#include "support/test_state.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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
namespace {

// QCoreApplication::exit() outside the application's own loop (a test that
// closes the main window) leaves a mark that makes every later event loop
// return at once, so no wait would see a reply again. Only the
// application's loop clears it: run it for one round.
void ReviveEventLoops() {
  if (!QCoreApplication::instance()) return;
  QEventLoop probe;
  QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
  if (probe.exec() == 0) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

}  // namespace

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
  ReviveEventLoops();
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
