#include "session/main_surface.h"

#include <QLabel>
#include <QTimer>

namespace yz {
namespace {

QLabel* Pane(int pane) {
  QStatusBar* bar = TheMainSurface().statusBar;
  if (!bar) return nullptr;
  return bar->findChild<QLabel*>(QStringLiteral("MainStatusPane%1").arg(pane));
}

}  // namespace

MainSurface& TheMainSurface() {
  static MainSurface surface;
  return surface;
}

void SetMainStatusPane(int pane, std::string_view text) {
  if (QLabel* label = Pane(pane)) {
    label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

std::string MainStatusPane(int pane) {
  QLabel* label = Pane(pane);
  return label ? label->text().toStdString() : std::string();
}

QTimer* MainTimer(const char* name) {
  QWidget* window = TheMainSurface().window;
  return window ? window->findChild<QTimer*>(QString::fromUtf8(name)) : nullptr;
}

}  // namespace yz
