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

}  // namespace yz
