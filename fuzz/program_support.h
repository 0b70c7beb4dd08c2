#pragma once
// The program as the session-level targets need it: globals, the built-in
// protocol description, every feature's reply dispatcher, a run directory of
// its own and time that passes at once, so that a handler that waits for a
// reply (there is no server) costs no real time. Set up once per process.

#include <unistd.h>

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "check.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/protocol/protocol.h"
#include "shell/registration.h"

namespace yz::fuzz {

// Virtual time: every wait returns at once, its time having passed.
class InstantClock final : public Clock {
 public:
  int64_t MonotonicMs() const override { return now_; }
  int64_t UtcMilliseconds() const override { return 1386900000000 + now_; }
  LocalTime Local() const override { return LocalTime{2013, 12, 13, 10, 0, 0, 5}; }
  void Advance(int64_t ms) { now_ += ms > 0 ? ms : 0; }

 private:
  int64_t now_ = 0;
};

class InstantPump final : public Pump {
 public:
  explicit InstantPump(InstantClock& clock) : clock_(clock) {}
  void Run(int ms) override { clock_.Advance(ms > 0 ? ms : 1); }
  void Wake() override {}

 private:
  InstantClock& clock_;
};

// withDispatchers: every module's reply dispatcher is registered, as the
// program does at start-up.
inline void SetUpProgramOnce(bool withDispatchers) {
  static bool done = false;
  if (done) return;
  done = true;
  static int argc = 1;
  static char name[] = "yz_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static InstantClock clock;
  static InstantPump pump(clock);
  SetClock(&clock);
  SetPump(&pump);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("yz-fuzz-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(dir / "Setting");
  SetRunDirectory(dir.string());
  AllocateGlobals();
  InitWireTypeNames();
  InstallProtocolDescription(Json(), false);
  Check(!G().protocol.moduleTable.IsEmpty(), "the built-in description installs");
  if (withDispatchers) RegisterAll();
}

// A blank session and an empty log for the next input.
inline SessionContext& FreshSession() {
  InstallSession(SessionContext{});
  ClearLog();
  return CurrentSession();
}

}  // namespace yz::fuzz
