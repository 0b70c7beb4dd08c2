#pragma once
// The parts of the main window that the session writes to. The shell builds
// the window and registers its objects here, so the session never includes a
// shell or widget header.

#include <QObject>
#include <QPointer>
#include <string>
#include <string_view>

class QTimer;

namespace yz {
struct Timing;
}

namespace yz {

struct MainSurface {
  QPointer<QObject> window;
  QPointer<QObject> statusBar;    // MainStatusBar, panes counted from 0
  QPointer<QObject> hotkeyLabel;  // HotkeyLabel
};

MainSurface& TheMainSurface();
// Writes one pane of MainStatusBar; nothing when no main window exists.
void SetMainStatusPane(int pane, std::string_view text);
std::string MainStatusPane(int pane);

// One of the main window's timers by name ("AutoPlayTimer", "SecondTimer",
// …), or nullptr.
QTimer* MainTimer(const char* name);

// Stops one of the main window's timers for the length of a handler and
// re-arms it with its period from CurrentTiming() however the handler ends,
// so the next tick comes a full period after this one finished and two
// ticks never overlap.
class MainTimerPause {
 public:
  MainTimerPause(const char* name, int Timing::*period);
  ~MainTimerPause();
  MainTimerPause(const MainTimerPause&) = delete;
  MainTimerPause& operator=(const MainTimerPause&) = delete;

 private:
  QPointer<QTimer> timer_;  // the window may go away during a long handler
  int Timing::*period_;
};

}  // namespace yz
