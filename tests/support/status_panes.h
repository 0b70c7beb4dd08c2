#pragma once
// The main window's status-bar panes without a window: the session finds
// its panes by name and writes their "text" property, so plain objects
// stand in for the labels while this lives.

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "session/main_surface.h"

namespace yz::test {

class StatusPanes {
 public:
  explicit StatusPanes(int count) {
    for (int pane = 0; pane < count; ++pane) {
      auto* label = new QObject(bar_.get());
      label->setObjectName(QStringLiteral("MainStatusPane%1").arg(pane));
      label->setProperty("text", QString());
    }
    TheMainSurface().statusBar = bar_.get();
  }
  ~StatusPanes() { TheMainSurface().statusBar = nullptr; }
  StatusPanes(const StatusPanes&) = delete;
  StatusPanes& operator=(const StatusPanes&) = delete;

  // Every pane's text, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const QObject* label : bar_->children()) texts.push_back(label->property("text").toString().toStdString());
    return texts;
  }

 private:
  std::unique_ptr<QObject> bar_ = std::make_unique<QObject>();
};

}  // namespace yz::test
