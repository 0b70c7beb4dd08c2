#include "session/main_surface.h"

#include <QTimer>
#include <QVariant>

#include "platform/clock.h"  // CurrentTiming

namespace yz {
namespace {

// A pane is a label named MainStatusPaneN; its text is reached through the
// label's "text" property, so the session needs no widget type.
QObject* Pane(int pane) {
  QObject* bar = TheMainSurface().statusBar;
  if (!bar) return nullptr;
  return bar->findChild<QObject*>(QStringLiteral("MainStatusPane%1").arg(pane));
}

}  // namespace

MainSurface& TheMainSurface() {
  static MainSurface surface;
  return surface;
}

void SetMainStatusPane(int pane, std::string_view text) {
  if (QObject* label = Pane(pane)) {
    label->setProperty("text", QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

std::string MainStatusPane(int pane) {
  QObject* label = Pane(pane);
  return label ? label->property("text").toString().toStdString() : std::string();
}

QTimer* MainTimer(const char* name) {
  QObject* window = TheMainSurface().window;
  return window ? window->findChild<QTimer*>(QString::fromUtf8(name)) : nullptr;
}

MainTimerPause::MainTimerPause(const char* name, int Timing::*period) : timer_(MainTimer(name)), period_(period) {
  if (timer_) timer_->stop();
}

MainTimerPause::~MainTimerPause() {
  if (timer_) timer_->start(CurrentTiming().*period_);
}

}  // namespace yz
