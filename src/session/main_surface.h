#pragma once
// The parts of the main window that the session writes to. The shell builds
// the window and registers its widgets here, so the session never includes a
// shell header.

#include <QPointer>
#include <QStatusBar>
#include <QWidget>
#include <string>
#include <string_view>

class QTimer;

namespace yz {

struct MainSurface {
  QPointer<QWidget> window;
  QPointer<QStatusBar> statusBar;  // MainStatusBar, panes counted from 0
  QPointer<QWidget> hotkeyLabel;   // HotkeyLabel
};

MainSurface& TheMainSurface();
// Writes one pane of MainStatusBar; nothing when no main window exists.
void SetMainStatusPane(int pane, std::string_view text);
std::string MainStatusPane(int pane);

// One of the main window's timers by name ("AutoPlayTimer", "SecondTimer",
// …), or nullptr.
QTimer* MainTimer(const char* name);

}  // namespace yz
