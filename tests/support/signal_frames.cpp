#include "support/signal_frames.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/pump.h"

// QtCore's hook for signal spies, as its own test tools use it: called at
// the start and the end of every signal emission and slot call.
struct QSignalSpyCallbackSet {
  using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** argv);
  using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
  BeginCallback signal_begin_callback;
  BeginCallback slot_begin_callback;
  EndCallback signal_end_callback;
  EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);

namespace yz::test {
namespace {

// One emission in progress: the emitter and its ancestors when it began.
using Emission = std::vector<const QObject*>;
std::vector<Emission> g_emissions;

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The emitter may be one of the engine's own objects, or one still being
// built or torn down, whose dynamic type the vptr check cannot tell.
__attribute__((no_sanitize("vptr"))) void SignalBegins(QObject* caller, int, void**) {
  if (!OnGuiThread()) return;
  Emission emission;
  for (const QObject* object = caller; object; object = object->parent()) emission.push_back(object);
  g_emissions.push_back(std::move(emission));
}

// Qt tells no end for a sender destroyed during its own emission: that
// entry stays, and the next end of an outer emission still finds its own.
void SignalEnds(QObject* caller, int) {
  if (!OnGuiThread()) return;
  const auto own = std::find_if(g_emissions.rbegin(), g_emissions.rend(),
                                [caller](const Emission& emission) { return emission.front() == caller; });
  if (own != g_emissions.rend()) g_emissions.erase(std::next(own).base());
}

QSignalSpyCallbackSet g_callbacks{SignalBegins, nullptr, SignalEnds, nullptr};

}  // namespace

SignalFrames::SignalFrames() {
  g_emissions.clear();
  qt_register_signal_spy_callbacks(&g_callbacks);
}

SignalFrames::~SignalFrames() {
  qt_register_signal_spy_callbacks(nullptr);
  g_emissions.clear();
}

int SignalFrames::SignalsOf(const QObject* object) {
  return static_cast<int>(std::count_if(g_emissions.begin(), g_emissions.end(), [object](const Emission& emission) {
    return std::find(emission.begin(), emission.end(), object) != emission.end();
  }));
}

WindowSignalWatch::WindowSignalWatch(QObject* window) {
  watched_ = window;
  waitsInside_ = 0;
  destroyedInside_ = false;
  SetEventPassHook([] {
    if (SignalFrames::SignalsOf(watched_) > 0) ++waitsInside_;
  });
  // The window's own "destroyed" is one emission already.
  QObject::connect(window, &QObject::destroyed, [] { destroyedInside_ = SignalFrames::SignalsOf(watched_) > 1; });
}

WindowSignalWatch::~WindowSignalWatch() { SetEventPassHook(nullptr); }

}  // namespace yz::test
